// An Xvfb of the test's own, at a chosen colour depth, that the test process draws on through DISPLAY.
#pragma once

#include <sys/types.h>

#include <string>

namespace test_support {

class PrivateXServer {
public:
    // Starts Xvfb with one screen of width x height at depth bits and points DISPLAY at it; Display() is empty
    // if it could not start.
    PrivateXServer(int width, int height, int depth);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace test_support
