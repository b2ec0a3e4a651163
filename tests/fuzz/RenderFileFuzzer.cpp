// Any bytes opened as a media file: the render ends within its bound with a result code, a graph
// that rendered runs and pauses, and taking the graph down never hangs or touches freed memory.
#include <gst/gst.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/EngineGraph.h"
#include "TestProviders.h"
#include "engine/ResultCodes.h"

namespace {

std::string WriteInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        char name[] = "/tmp/bivora-render-fuzz-XXXXXX";
        int file = mkstemp(name);
        if (file >= 0) close(file);
        return std::string(name);
    }();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    gst_init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = WriteInput(data, size);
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
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return 0;
}
