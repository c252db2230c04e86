/*
 * Turns a compiler's function signature into a class name and a method name by scanning the text,
 * without a full C++ grammar. parseCallerName first cuts off what GCC appends, then
 * findOutermostName marks the qualified name in front of the first parameter list. That span is
 * split at its "::" separators; the last part becomes the method and the one before it the class.
 * The helpers pass string views into the caller's text, and only the result owns copies.
 */
#include "my_logger/core/CallerName.h"

#include <vector>

namespace {

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Position of the keyword "operator" standing on its own at `at`.
bool isOperatorKeyword(std::string_view text, std::size_t at) {
    // Both neighbours of the word are checked, so "myoperator" and "operators" are not taken for
    // the keyword. Near the end of the text substr gives a shorter piece, which simply compares
    // unequal.
    constexpr std::string_view keyword = "operator";
    if (text.substr(at, keyword.size()) != keyword) {
        return false;
    }
    const bool startsWord = at == 0 || !isIdentifierChar(text[at - 1]);
    const std::size_t after = at + keyword.size();
    const bool endsWord = after >= text.size() || !isIdentifierChar(text[after]);
    return startsWord && endsWord;
}

struct NameSpan {
    std::size_t begin = 0;                           // first character of the qualified name
    std::size_t end = 0;                             // the '(' of the parameter list
    std::size_t operatorAt = std::string_view::npos; // where "operator" starts inside the name
    bool found = false;
};

// Finds the qualified name of the outermost function: the text before the first parameter list that
// is not inside template arguments.
NameSpan findOutermostName(std::string_view text) {
    NameSpan span;
    int depth = 0;
    std::size_t nameStart = 0; // start of the current depth-0 token
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (depth == 0 && isOperatorKeyword(text, i)) {
            span.operatorAt = i;
            // Skips the 8 characters of "operator". In "bool Api::operator()(int)" the name starts
            // at 5 and the keyword at 10; the "()" at 18 belongs to the name, so the span ends at
            // the '(' at 20. Symbols such as '<' are passed over here and never reach the depth
            // count.
            std::size_t j = i + 8;
            while (j < text.size() && text[j] == ' ') {
                ++j;
            }
            if (text.substr(j, 2) == "()" || text.substr(j, 2) == "[]") {
                j += 2;
            }
            while (j < text.size() && text[j] != '(') {
                ++j;
            }
            span.begin = nameStart;
            span.end = j;
            span.found = j < text.size();
            return span;
        }
        switch (c) {
        case '<':
        case '[':
            ++depth;
            break;
        case '>':
        case ']':
            // Stops at zero, because a negative depth would make the depth 0 tests below fail for
            // the rest of the text.
            depth = depth > 0 ? depth - 1 : 0;
            break;
        case '(':
            if (depth == 0) {
                std::size_t next = i + 1;
                while (next < text.size() && text[next] == ' ') {
                    ++next;
                }
                // "void (* Api::handler())(int)": the name sits inside a declarator group.
                if (next < text.size() && (text[next] == '*' || text[next] == '&')) {
                    // Depth stays 0 here, so the name inside the group is still seen and ends at
                    // its own '('.
                    nameStart = next + 1;
                    break;
                }
                span.begin = nameStart;
                span.end = i;
                span.found = true;
                return span;
            }
            // Reached only inside brackets, as in "Task<void(int)>", where a parenthesis does not
            // start the parameter list.
            ++depth;
            break;
        case ')':
            depth = depth > 0 ? depth - 1 : 0;
            break;
        case ' ':
        case '*':
        case '&':
            if (depth == 0) {
                // A return type or specifier ends here, so the name can only start after it.
                // Spaces inside template arguments do not count.
                nameStart = i + 1;
            }
            break;
        default:
            break;
        }
    }
    return span;
}

// Splits "a::b<c::d>::e" at the "::" outside template arguments.
std::vector<std::string_view> splitQualifiedName(std::string_view name) {
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t partStart = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<' || c == '(' || c == '[') {
            ++depth;
        } else if ((c == '>' || c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            parts.push_back(name.substr(partStart, i - partStart));
            partStart = i + 2;
            ++i;
        }
    }
    // The rest is added even when empty: "Api::" gives "Api" and "", and the caller drops the
    // empty part.
    parts.push_back(name.substr(partStart));
    return parts;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view withoutTemplateArguments(std::string_view part) {
    return trim(part.substr(0, part.find('<')));
}

bool isAnonymousNamespace(std::string_view part) {
    return part == "{anonymous}" || part == "(anonymous namespace)";
}

} // namespace

CallerName parseCallerName(std::string_view functionName) {
    // GCC appends the template arguments as " [with T = int]".
    if (const auto with = functionName.find(" [with "); with != std::string_view::npos) {
        functionName = functionName.substr(0, with);
    }
    functionName = trim(functionName);

    const NameSpan span = findOutermostName(functionName);
    if (!span.found) {
        // No parameter list: a lambda outside any function ("<lambda()>") or an unusual text.
        if (functionName.starts_with("<lambda")) {
            return {{}, "<lambda>"};
        }
        return {{}, std::string(functionName)};
    }

    std::string_view qualified = functionName.substr(span.begin, span.end - span.begin);
    std::string_view operatorName;
    if (span.operatorAt != std::string_view::npos && span.operatorAt >= span.begin) {
        operatorName = trim(functionName.substr(span.operatorAt, span.end - span.operatorAt));
        // Only the qualifiers stay, for example "Api::", so an operator name is never split at a
        // "::" of its own, as in "operator std::string".
        qualified = qualified.substr(0, span.operatorAt - span.begin);
    }

    std::vector<std::string_view> parts;
    for (const std::string_view part : splitQualifiedName(qualified)) {
        if (!part.empty() && !isAnonymousNamespace(part)) {
            parts.push_back(part);
        }
    }

    CallerName caller;
    if (!operatorName.empty()) {
        caller.methodName = std::string(operatorName);
    } else if (!parts.empty()) {
        caller.methodName = std::string(withoutTemplateArguments(parts.back()));
        // With the method taken off, the last part left is the class: "ns::Api::init" gives init,
        // then Api. An operator was cut off before the split, so nothing is removed for it.
        parts.pop_back();
    }
    if (!parts.empty()) {
        caller.className = std::string(withoutTemplateArguments(parts.back()));
    }
    return caller;
}
