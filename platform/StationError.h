#pragma once
// The one exception class of the station. It carries the operator's text (UTF-8)
// and nothing else: no codes cross module boundaries.
#include <stdexcept>
#include <string>

class StationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
