/*
 * Opens a processor's editor in a real window and drives the web page inside it. Questions to the
 * page go as JavaScript through the PageDriver and come back as JSON text, while clicks and keys
 * go through xdotool as screen input. Element positions link the two: screenPoint() asks the page
 * for a box and adds the editor's place on the screen. The driver exists only if the editor has a
 * browser child, so callers check isLoaded() before they use the page.
 */
#include "ShellEditor.h"
#include "HarnessDesktop.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Makes a quoted and escaped JavaScript string, so that a selector such as a[href="x"] cannot end
// the script's own quotes early.
juce::String literal (const juce::String& text)
{
    return juce::JSON::toString (text, true);
}
} // namespace

ShellEditor::ShellEditor (VelmoranthProcessor& processor)
{
    editor.reset (processor.createEditor());
    window = std::make_unique<EditorHarness::Window> ("Velmoranth", juce::DocumentWindow::closeButton);
    // The window only borrows the editor, which the unique_ptr owns; true makes the window take
    // the editor's size.
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (0, 0);
    window->setVisible (true);

    for (auto* child : editor->getChildren())
        if (auto* browser = dynamic_cast<juce::WebBrowserComponent*> (child))
            driver = std::make_unique<PageDriver> (*browser);

    loaded = driver != nullptr && driver->waitUntil ("window.velmoranthPage.loaded === true", 90000);
}

ShellEditor::~ShellEditor()
{
    // The order matters: the window lets go of the borrowed editor before that is deleted, and the
    // driver goes before the editor whose browser it refers to.
    window->setVisible (false);
    window->clearContentComponent();
    driver.reset();
    editor.reset();
    window.reset();
    // The web view's helper goes with its messages.
    HarnessDesktop::pump (200);
}

juce::String ShellEditor::evaluate (const juce::String& script)
{
    // A page text arrives here still in its JSON quotes, which is why the callers that want plain
    // text parse the result.
    const auto outcome = driver->evaluate (script);
    return outcome.ok ? outcome.json : "error: " + outcome.error;
}

juce::String ShellEditor::shellState()
{
    return juce::JSON::fromString (evaluate ("document.querySelector('main[data-shell]')?.dataset.shell ?? ''")).toString();
}

bool ShellEditor::waitForState (const juce::String& kind, int timeoutMs)
{
    return driver->waitUntil ("document.querySelector('main[data-shell]')?.dataset.shell === " + literal (kind), timeoutMs);
}

juce::String ShellEditor::text (const juce::String& selector)
{
    const auto value = juce::JSON::fromString (evaluate ("document.querySelector(" + literal (selector) + ")?.textContent?.trim() ?? '<none>'"));
    return value.toString();
}

bool ShellEditor::exists (const juce::String& selector)
{
    return evaluate ("!!document.querySelector(" + literal (selector) + ")") == "true";
}

juce::Point<int> ShellEditor::screenPoint (const juce::String& selector, bool& found, double fx, double fy)
{
    // The web view fills the editor, one CSS pixel to one screen pixel. An element already in
    // view is not scrolled: a scroll would move a virtualised list under the pointer.
    const auto rect = juce::JSON::parse (evaluate ("(e => { if (!e) return null;"
                                                   " let r = e.getBoundingClientRect();"
                                                   " if (r.top < 0 || r.bottom > innerHeight || r.left < 0 || r.right > innerWidth)"
                                                   "  { e.scrollIntoView({ block: 'center' }); r = e.getBoundingClientRect(); }"
                                                   " return r.width > 0 && r.height > 0 ? [r.left + r.width * " + juce::String (fx)
                                                   + ", r.top + r.height * " + juce::String (fy) + "] : null; })"
                                                   "(document.querySelector(" + literal (selector) + "))"));
    // The script answers null for a missing element or one without area, and an error text does
    // not parse to an array, so both end as not found.
    found = rect.isArray() && rect.size() == 2;

    if (! found)
        return {};

    const auto origin = editor->getScreenPosition();
    // With the editor at (0, 30), an element at left 100 and top 50, sized 40 by 20, has its
    // middle at page point (120, 60) and screen point (120, 90).
    return { origin.x + juce::roundToInt ((double) rect[0]), origin.y + juce::roundToInt ((double) rect[1]) };
}

bool ShellEditor::click (const juce::String& selector)
{
    bool found = false;
    const auto at = screenPoint (selector, found);

    if (! found)
        return false;

    // One xdotool run chains the move, a short pause and the click. The round trips after it give
    // the page turns to handle the input before the caller looks at the result.
    HarnessDesktop::run ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y), "sleep", "0.1", "click", "1" });
    driver->roundTrips (3);
    return true;
}

juce::String ShellEditor::typeInto (const juce::String& selector, const juce::String& textToType)
{
    if (! click (selector))
        return "<no field " + selector + ">";

    // "type" takes every word after it as its text, so it ends the command.
    juce::StringArray command { "xdotool", "key", "--delay", "20", "ctrl+a", "BackSpace", "sleep", "0.1" };

    // An empty text leaves the field just cleared, with no type command at all.
    if (textToType.isNotEmpty())
        command.addArray ({ "type", "--delay", "15", textToType });

    HarnessDesktop::run (command);
    driver->roundTrips (3);
    // The value is read back from the page, so it shows what the field accepted, which may differ
    // from what was typed.
    return juce::JSON::fromString (evaluate ("document.querySelector(" + literal (selector) + ")?.value ?? '<none>'")).toString();
}

void ShellEditor::pressKey (const juce::String& key)
{
    // The key goes to whatever has the focus, so a caller clicks the wanted element first.
    HarnessDesktop::run ({ "xdotool", "key", key });
    driver->roundTrips (3);
}

juce::Rectangle<int> ShellEditor::screenBounds() const
{
    return editor->getScreenBounds();
}

bool ShellEditor::resize (int width, int height)
{
    editor->setSize (width, height);
    // The page learns its new size later than the component does, so the wait is on the page's own
    // measurements.
    return driver->waitUntil ("innerWidth === " + juce::String (width) + " && innerHeight === " + juce::String (height), 20000);
}

bool ShellEditor::screenshot (const juce::File& file)
{
    driver->roundTrips (5);
    file.getParentDirectory().createDirectory();
    // An old picture must go first, or its size could pass the check at the end for a run that
    // wrote nothing.
    file.deleteFile();
    const auto area = editor->getScreenBounds();
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    int exitCode = -1;
    // The crop is written as width x height + x + y, so an 800 by 600 editor at (0, 30) gives
    // 800x600+0+30. It cuts from the root window, so whatever covers the editor is in the picture
    // too; +repage drops the crop's offset from the file.
    HarnessDesktop::run ({ "import", "-display", display, "-window", "root",
                           "-crop", juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                                        + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY()),
                           "+repage", file.getFullPathName() },
                         60000, &exitCode);
    return exitCode == 0 && file.getSize() > 0;
}
