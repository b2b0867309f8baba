#pragma once

#include <stdexcept>
#include <string>

// A problem with one source file, reported to the artist as "<file>:<line>: <reason>"
// (the line is left out when the problem is not tied to one place in the file).
class BuildError : public std::runtime_error {
public:
    explicit BuildError(const std::string& reason, long line = 0) : std::runtime_error(reason), line_(line) {}

    long line() const { return line_; }

private:
    long line_;
};
