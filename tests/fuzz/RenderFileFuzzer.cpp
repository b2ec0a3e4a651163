// Any bytes opened as a media file: the render ends within its bound with a result code, a graph
// that rendered runs and pauses, and taking the graph down never hangs, touches freed memory or
// leaves a streaming thread behind.
#include <gst/gst.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/graph/EngineGraph.h"
#include "engine/EngineRuntime.h"
#include "../support/BuiltPlugins.h"
#include "TestProviders.h"
#include "engine/results/ResultCodes.h"
#include "StreamingThreadWatch.h"

namespace {

// A fresh file for every input, removed after its graph is gone: a thread of an earlier graph that
// outlived it can then never read the next input in place of its own.
class InputFile {
public:
    InputFile(const std::uint8_t* data, std::size_t size) {
        char name[] = "/tmp/bivora-render-fuzz-XXXXXX";
        const int file = mkstemp(name);
        if (file < 0) return;
        path_ = name;
        for (std::size_t written = 0; written < size;) {
            const ssize_t step = write(file, data + written, size - written);
            if (step <= 0) break;
            written += static_cast<std::size_t>(step);
        }
        close(file);
    }
    ~InputFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

test_support::StreamingThreadWatch& Watch() {
    static test_support::StreamingThreadWatch watch;
    return watch;
}

void RenderAndTearDown(const std::string& path) {
    auto graph = engine::EngineGraph::Create();
    graph->AddFilter(engine::MakeTestRendererFilter(), "dsVideoWindowex");
    graph->AddFilter(engine::MakeTestTapFilter(), "SampleGrabber");
    graph->SetEventsEnabled(true);
    const engine::HResult result = graph->RenderFile(path, std::chrono::seconds(2));
    if (engine::Succeeded(result)) {
        graph->Run();
        g_usleep(50 * 1000);
        graph->Pause();
        graph->Stop();
    }
}

// Every streaming thread must have left its task by the time the graph's destructor returns: one
// still inside would run on freed state, or read the next input.
void ExpectNoStreamingThreadLeft() {
    const auto left = Watch().ThreadsInside();
    if (left.empty()) return;
    for (const auto& name : left) std::fprintf(stderr, "streaming thread outlived its graph: %s\n", name.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program's own start-up, so the graphs see the same plugin ranks as the player's.
    static const bool plugins = (test_support::UseBuiltPlugins(), true);
    (void)plugins;
    static engine::EngineRuntime runtime;
    Watch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputFile input(data, size);
    RenderAndTearDown(input.Path());
    ExpectNoStreamingThreadLeft();
    while (g_main_context_iteration(nullptr, FALSE)) {}
    return 0;
}
