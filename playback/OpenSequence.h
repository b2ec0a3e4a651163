// What the open command does once a file is chosen: a fresh engine graph, the render, the outcome.
#pragma once

#include <functional>
#include <string>

namespace playback {

class TFilterGraph;

// The boxes the outcome may show: the program's own dialogs, or a test's stand-ins.
struct OpenOutcomeDialogs {
    std::function<void(const std::string& message)> information;
    std::function<bool(const std::string& question)> confirmation;  // true for Yes
    std::function<void(const std::string& caption, const std::string& message)> errorBox;
};

OpenOutcomeDialogs ProgramDialogs();

// Deactivate, clear, activate, render; then 0: ready box, question, Yes runs; 1: error box and clear;
// another positive code: clear and say which kind of stream kept the file from being opened. A render
// failure propagates.
void OpenInFreshGraph(TFilterGraph& graph, const std::string& utf8Path, const OpenOutcomeDialogs& dialogs);

}  // namespace playback
