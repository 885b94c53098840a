#include "BenchRun.h"
#include "InstrumentBench.h"
#include "PreviewBench.h"
#include "PreviewStretchBench.h"
#include "StretcherBench.h"

#include <juce_events/juce_events.h>

// The processor starts a juce::Timer, so JUCE's message manager lives for the whole run; the
// benchmark thread is thereby the message thread, as startPreview expects.
int main (int argc, char** argv)
{
    const auto settings = benchrun::Settings::fromCommandLine (argc, argv);
    auto args = settings.arguments (argc, argv);
    int numArgs = (int) args.size() - 1;

    benchmark::Initialize (&numArgs, args.data());

    if (benchmark::ReportUnrecognizedArguments (numArgs, args.data()))
        return 1;

    juce::MessageManager::getInstance();

    registerPreviewBenchmarks (settings);
    registerStretcherBenchmarks (settings);
    registerPreviewStretchBenchmarks (settings);
    registerInstrumentBenchmarks (settings);
    benchmark::AddCustomContext ("juce", juce::SystemStats::getJUCEVersion().toStdString());

    benchmark::RunSpecifiedBenchmarks();

    auto* summary = settings.summaryToStderr ? stderr : stdout;
    printPreviewSummary (summary);
    printStretcherSummary (summary);
    printPreviewStretchSummary (summary);
    printInstrumentSummary (summary);
    std::fflush (summary);

    benchmark::Shutdown();

    // In the order JUCE's own shutdown uses.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return 0;
}
