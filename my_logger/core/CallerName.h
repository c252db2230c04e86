#pragma once

#include <string>
#include <string_view>

// The class and method of the code that called the logger.
struct CallerName {
    std::string className; // empty when the caller is not a member of a class
    std::string methodName;

    friend bool operator==(const CallerName&, const CallerName&) = default;
};

// Reads the class and method from a compiler's function signature as given by
// std::source_location::function_name(), e.g. "QCoro::Task<void> Api::init()" gives Api / init.
// Return types, parameter lists, template arguments, cv-qualifiers, anonymous namespaces and the parts
// of lambdas and local classes nested in a function are dropped: a lambda or a coroutine body inside
// Api::init gives Api / init, a free function such as main gives an empty class and "main". The last
// qualifier before the function is taken as its class (a namespace cannot be told apart from a class
// in the signature). Never throws; any text gives some result.
CallerName parseCallerName(std::string_view functionName);
