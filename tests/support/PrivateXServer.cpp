/*
 * Forks an Xvfb, learns its display number through a pipe and points DISPLAY at it; the destructor
 * ends the server. Create it before anything in the process connects to a display.
 */
#include "PrivateXServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test_support {

PrivateXServer::PrivateXServer(int width, int height, int depth) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    const std::string fd = std::to_string(ready[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        // The server picks a free display and writes its number to the pipe once it takes connections.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only when exec failed; _exit leaves the exit handlers inherited from the test
        // process unrun.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies early ends the read loop at once
    // instead of after the 10-second poll.
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

PrivateXServer::~PrivateXServer() {
    if (pid_ <= 0) return;
    // SIGTERM lets the server shut down by itself, and waitpid reaps it so that no zombie stays
    // behind.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace test_support
