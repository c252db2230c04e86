#pragma once

#include <exception>
#include <optional>

// A copy of the exception that `failure` holds when it is an E (or of a type derived from it, sliced to
// E); nothing for another exception or for none.
template <typename E>
std::optional<E> failureAs(const std::exception_ptr& failure) {
    if (!failure) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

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
