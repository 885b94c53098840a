/*
 * Serves a built page from a folder to a web view, waits until its script sets window.benchResult,
 * then turns that object into printed lines and an exit code. The result is read once as JSON: an
 * array of checks, each with ok, name and detail, and an object that maps a figure's name to its
 * samples. The figures are summed up with percentile and set against two reference figures from
 * the same run. A timeout, a failed check or a failed read of the result gives 1, otherwise 0.
 */
#include "HarnessListBench.h"
#include "EditorHarness.h"
#include "PageDriver.h"

#include <algorithm>
#include <iostream>

// The list benchmark's page (bench/page, built into a folder) in the real web view, in a window
// of the editor's default size; its checks and figures printed. Only the checks decide the exit
// code: speed is read, never asserted.

namespace
{
std::optional<juce::WebBrowserComponent::Resource> fileResource (const juce::File& folder, const juce::String& path)
{
    const auto relative = path == "/" ? juce::String ("index.html") : path.fromFirstOccurrenceOf ("/", false, false);
    const auto file = folder.getChildFile (relative);

    // getChildFile resolves ".." and takes absolute paths, so the result can lie outside the
    // folder; such a path gets no resource, like a missing file.
    if (! file.existsAsFile() || ! file.isAChildOf (folder))
        return std::nullopt;

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto extension = file.getFileExtension().toLowerCase();
    const auto mime = extension == ".html" ? "text/html" : extension == ".js" ? "text/javascript" : extension == ".css" ? "text/css" : "application/octet-stream";
    const auto* data = static_cast<const std::byte*> (bytes.getData());
    return juce::WebBrowserComponent::Resource { std::vector<std::byte> (data, data + bytes.getSize()), mime };
}

double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;

    std::sort (v.begin(), v.end());
    // Nearest rank: with 4 values and p 0.5 the position is 1.5, which rounds up to index 2, so an
    // even count gives the upper middle value, not an average. p 1.0 gives the largest.
    return v[(size_t) std::min ((double) v.size() - 1.0, std::floor (p * (double) (v.size() - 1) + 0.5))];
}
} // namespace

int runListBench (const juce::File& folder)
{
    juce::WebBrowserComponent browser (juce::WebBrowserComponent::Options {}
                                           .withNativeIntegrationEnabled()
                                           .withResourceProvider ([folder] (const juce::String& path) { return fileResource (folder, path); }));
    EditorHarness::Window window ("list benchmark", juce::DocumentWindow::closeButton);
    // The window only borrows the browser, which is declared first and so outlives it.
    window.setContentNonOwned (&browser, false);
    browser.setSize (1200, 760);
    window.setContentComponentSize (1200, 760);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    browser.goToURL (juce::WebBrowserComponent::getResourceProviderRoot());

    PageDriver page (browser);
    int result = 1;

    if (! page.waitUntil ("window.benchResult !== undefined", 240000))
    {
        std::cout << "FAIL  the benchmark page did not finish (" << folder.getFullPathName() << ")" << std::endl;
    }
    else
    {
        const auto outcome = page.evaluate ("window.benchResult");
        const auto parsed = juce::JSON::parse (outcome.json);
        int failed = 0;

        if (auto* checks = parsed["checks"].getArray())
            for (const auto& c : *checks)
            {
                const bool ok = (bool) c["ok"];
                failed += ok ? 0 : 1;
                std::cout << (ok ? "  ok    " : "  FAIL  ") << c["name"].toString() << (ok ? "" : ": " + c["detail"].toString()) << std::endl;
            }

        // The map sorts by name, so the figures print in the same order whatever order the page
        // added them in.
        std::map<juce::String, std::vector<double>> figures;

        if (auto* object = parsed["figures"].getDynamicObject())
            for (const auto& property : object->getProperties())
                if (auto* values = property.value.getArray())
                    for (const auto& v : *values)
                        figures[property.name.toString()].push_back ((double) v);

        // A reference figure that the page did not send reads as 0, and the loop below then leaves
        // out its ratio.
        const auto medianOf = [&] (const juce::String& name) { return percentile (figures[name], 0.5); };
        const auto frameMs = medianOf ("reference: frame interval (ms)");
        const auto unchangedMs = medianOf ("reference: render of the same list unchanged, to layout (ms)");

        for (const auto& [name, values] : figures)
        {
            const auto median = percentile (values, 0.5);
            std::cout << "figure: " << name << ": median " << juce::String (median, 2) << ", p95 " << juce::String (percentile (values, 0.95), 2)
                      << ", max " << juce::String (percentile (values, 1.0), 2) << " (n " << values.size() << ")";

            if (frameMs > 0.0)
                std::cout << "; " << juce::String (median / frameMs, 2) << " x the frame interval";

            if (unchangedMs > 0.0)
                std::cout << ", " << juce::String (median / unchangedMs, 2) << " x the unchanged render";

            std::cout << std::endl;
        }

        std::cout << failed << " checks failed" << std::endl;
        result = failed == 0 && outcome.ok ? 0 : 1;
    }

    window.setVisible (false);
    window.clearContentComponent();
    return result;
}
