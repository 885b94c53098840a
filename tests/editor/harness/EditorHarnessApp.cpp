#include "EditorHarness.h"
#include "HarnessShell.h"
#include "HarnessShellRoad.h"
#include "HarnessInstrumentRoad.h"
#include "HarnessListBench.h"

#include <cstdlib>
#include <optional>

// Runs the harness once and quits with its result. Threading: message thread.
class EditorHarnessApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Velmoranth Editor Harness"; }
    const juce::String getApplicationVersion() override { return "0.4.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        const auto args = getCommandLineParameterArray();
        const auto at = args.indexOf ("--screenshot");
        const auto screenshot = at >= 0 && at + 1 < args.size()
                              ? juce::File (args[at + 1])
                              : juce::File::getCurrentWorkingDirectory().getChildFile ("editor-harness.png");

        const auto dropAt = args.indexOf ("--drop-target");
        const auto dropTarget = dropAt >= 0 && dropAt + 1 < args.size() ? juce::File (args[dropAt + 1]) : juce::File();

        // A home of its own, inherited by the web view's helper too: the user's data is never touched.
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velmoranth-harness", "");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

       #if VELMORANTH_SANITIZED_HELPER
        // A sanitizer build: the web view's helper (this program re-run by JUCE) runs GTK and
        // WebKit, whose uninstrumented libraries keep allocations to the end, so its leak check
        // would report only theirs; it keeps its address checks, and this process its leak
        // check.
        const auto appended = [] (const char* name, const juce::String& option)
        {
            const auto* value = std::getenv (name);
            setenv (name, (juce::String (value != nullptr ? value : "") + ":" + option).toRawUTF8(), 1);
        };
        appended ("ASAN_OPTIONS", "detect_leaks=0");
       #endif

        // "--shell FOLDER CONTROL" runs the shell's suite against the catalogue service in FOLDER,
        // held through the CONTROL script; its screenshots go to --artefacts' folder.
        const auto artefactsAt = args.indexOf ("--artefacts");
        const auto artefacts = artefactsAt >= 0 && artefactsAt + 1 < args.size()
                             ? juce::File (args[artefactsAt + 1])
                             : juce::File::getCurrentWorkingDirectory();
        const auto shellAt = args.indexOf ("--shell");
        const auto catalogue = shellAt >= 0 && shellAt + 2 < args.size()
                             ? std::optional<ShellCatalogue> (ShellCatalogue (juce::File (args[shellAt + 2]), juce::File (args[shellAt + 1])))
                             : std::nullopt;
        // "--road" with --shell's arguments runs the signed-in road instead of the shell's suite.
        const bool road = args.contains ("--road");
        // "--road-instrument" with --shell's arguments runs the instrument's, the MIDI page's,
        // the edit's and the account's road.
        const bool instrumentRoad = args.contains ("--road-instrument");
        // "--bench-list FOLDER" runs the list benchmark's page built into FOLDER.
        const auto benchAt = args.indexOf ("--bench-list");
        const auto benchPage = benchAt >= 0 && benchAt + 1 < args.size() ? juce::File (args[benchAt + 1]) : juce::File();

        juce::MessageManager::callAsync ([this, screenshot, dropTarget, catalogue, artefacts, road, instrumentRoad, benchPage]
        {
            int result = 1;

            if (benchPage != juce::File())
            {
                result = runListBench (benchPage);
            }
            else if (catalogue.has_value() && instrumentRoad)
            {
                InstrumentRoad harness (home, artefacts, *catalogue, dropTarget);
                result = harness.run();
            }
            else if (catalogue.has_value() && road)
            {
                RoadHarness harness (home, artefacts, *catalogue, dropTarget);
                result = harness.run();
            }
            else if (catalogue.has_value())
            {
                ShellHarness harness (home, artefacts, *catalogue);
                result = harness.run();
            }
            else
            {
                EditorHarness harness (home, screenshot, dropTarget);
                result = harness.run();
            }

            setApplicationReturnValue (result);
            quit();
        });
    }

    void shutdown() override
    {
        home.deleteRecursively();
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    juce::File home;
};

START_JUCE_APPLICATION (EditorHarnessApplication)
