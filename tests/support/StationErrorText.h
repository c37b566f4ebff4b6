#pragma once
// The operator's text of the StationError a call raises, or "" when it raises none.
#include "platform/StationError.h"

#include <functional>
#include <string>

inline std::string ErrorText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const StationError& error) {
        return error.what();
    }
    return "";
}
