#pragma once

// The deleter of the owning holders of C objects: std::unique_ptr<T, FreeWith<&free_function>>
// releases its object with the library's own free function.
template <auto FreeFunction>
struct FreeWith {
    template <typename T>
    void operator()(T* object) const noexcept {
        FreeFunction(object);
    }
};
