#pragma once

#include <exception>

// True when `failure` holds an exception of type E (or of a type derived from it); false for none.
template <typename E>
bool isFailureOf(const std::exception_ptr& failure) {
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}
