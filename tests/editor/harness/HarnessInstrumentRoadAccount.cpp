/*
 * Drives the account menu's dialogs through the page and checks each result from more than one
 * side: the page's text, the calls recorded in window.__road, the opener's log and the clipboard.
 * The three steps share openAccountMenu and return early when a click or wait they depend on
 * fails. The rest of their checks only go into the report, so a step's return value covers fewer
 * conditions than its section prints. Counts of opener lines and recorded calls are taken or
 * cleared before the click that should change them, and that order must stay.
 */
#include "HarnessInstrumentRoad.h"
#include "HarnessRoadParts.h"
#include "HarnessDesktop.h"
#include "HarnessShell.h"
#include "PageDriver.h"
#include "ShellEditor.h"

#include <iostream>

using namespace HarnessRoadParts;

// The account's side: a coupon made with the service's own tool redeemed in the codes dialog, a
// plan's message sent through a contact channel (the recording opener and the clipboard), and
// "Check for updates" with a newer version on the service.

bool InstrumentRoad::openAccountMenu()
{
    // An open menu is left alone, because a click on its toggling button would close it.
    if (editor->exists ("[data-role=account-menu]"))
        return true;

    const juce::String shown = "!!document.querySelector('[data-role=account-menu]')";

    {
        // The point is only noted in the page's menu log, so "found" is not read. The comma
        // expression makes the script answer true instead of the new length that push returns.
        bool found = false;
        const auto at = editor->screenPoint ("[data-role=account-menu-button]", found);
        evaluate ("(window.__road.menu.push('click at " + juce::String (at.x) + "," + juce::String (at.y) + "'), true)");
    }

    if (! report.check ("the account menu's button is clicked", editor->click ("[data-role=account-menu-button]")))
        return false;

    // The button toggles: a click taken while the menu was on its way closed it again.
    if (! editor->page().waitUntil (shown, 2000))
    {
        // Printed before the second click, so the last 12 entries show what led up to the miss.
        std::cout << "        (the account menu did not open on the first click; clicked again; the page saw: "
                  << evaluate ("window.__road.menu.slice(-12)") << ")" << std::endl;
        // The result is not checked here; the wait below decides whether either click worked.
        editor->click ("[data-role=account-menu-button]");
    }

    return waitPage (shown, "the account menu opens", 5000);
}

// Makes a coupon, redeems it in the dialog, then compares the account's plan line from before and
// after. It answers true only if the dialog confirmed the code and the new plan's name showed up;
// the other late checks are reported without changing the answer.
bool InstrumentRoad::couponRedeemed()
{
    section ("11. a coupon made with the service's tool, redeemed in \"Codes & invites\"");
    // A code of this run's own: the fixture's service keeps the codes of runs before.
    const auto code = "ROAD" + juce::String (juce::Time::currentTimeMillis() % 100000000);

    // The code ends in the clock's last eight digits with leading zeros dropped, so 1700000123456
    // ms gives ROAD123456. The 30 days and the plan "Producer" reappear in the message expected
    // further down, so change them together.
    if (! report.check ("the service's tool makes the coupon", catalogue.command ({ "coupon-make", code, "30", "--plan", "Producer" }), catalogue.lastOutput()))
        return false;

    const auto planLine = [this]
    {
        const auto line = editor->text ("[data-role=plan-line]");
        return line != "<none>" || ! openAccountMenu() ? line : editor->text ("[data-role=plan-line]");
    };
    const auto before = planLine();

    if (! openAccountMenu() || ! report.check ("\"Redeem a code…\" is clicked", editor->click ("[data-role=account-menu] [data-action=redeem]"))
        || ! waitPage ("!!document.querySelector('[data-dialog=codes] [data-role=code-input]')", "the codes dialog opens on its redeem tab", 5000))
        return false;

    // Typed in lower case: the page upper-cases it.
    editor->typeInto ("[data-dialog=codes] [data-role=code-input]", code.toLowerCase());
    report.check ("\"Redeem\" is clicked", editor->click ("[data-dialog=codes] [data-role=code-redeem]"));
    const auto applied = "Code applied: 30 days of Producer. Enjoy!";
    // When the element is absent the optional chain gives undefined, so the comparison is false
    // rather than a script error and the wait goes on. The last script puts the message and the
    // error text side by side as detail.
    const bool redeemed = waitPage ("document.querySelector('[data-role=code-message]')?.textContent.trim() === " + literal (applied),
                                    juce::String ("the dialog says \"") + applied + "\"", 15000,
                                    "[document.querySelector('[data-role=code-message]')?.textContent, document.querySelector('[data-role=code-error]')?.textContent]");
    shots ("coupon-redeemed");
    // Focus was on "Redeem", which turned disabled while it worked.
    editor->pressKey ("Escape");
    waitPage ("!document.querySelector('[data-dialog=codes]')", "Escape closes the dialog after the code was redeemed", 5000,
              "document.activeElement?.outerHTML.slice(0, 120)");

    // Declared outside the lambda so that the last text read is still there for the report when
    // the wait times out.
    juce::String after;
    const bool changed = HarnessDesktop::waitFor ([&] { after = planLine(); return after.contains ("Producer"); }, 15000);
    // The difference from the earlier line is checked here alone; "changed" itself only says that
    // the line names Producer.
    report.check ("the plan line changes to the coupon's plan", changed && after != before, before + " -> " + after);
    editor->pressKey ("Escape");
    return redeemed && changed;
}

// The message read from the dialog is the expected value for everything after it: the link, the
// call's parameter and the clipboard. The clipboard and the opener's line count are prepared
// before the channel is clicked. Only the clipboard's result becomes the answer.
bool InstrumentRoad::planMessageOpened()
{
    section ("12. a plan's message sent through Telegram: the opener gets the link, the clipboard the text");

    if (! openAccountMenu() || ! report.check ("\"Plans & renewal\" is clicked", editor->click ("[data-role=account-menu] [data-action=upgrade]"))
        || ! waitPage ("document.querySelectorAll('[data-role=plans-dialog] [data-role=plan]').length > 0", "the plans dialog lists the store's plans", 15000))
        return false;

    report.check ("a plan is chosen", editor->click ("[data-role=plans-dialog] [data-role=plan]"));
    // Takes the value of a text field or else the text of a plain element, and an empty string
    // while there is no element, which the wait below relies on.
    const auto messageScript = juce::String ("(e => e ? String(e.value ?? e.textContent).trim() : '')(document.querySelector('[data-role=plan-message]'))");

    if (! waitPage (messageScript + " !== ''", "its message is shown", 5000))
        return false;

    const auto message = juce::JSON::fromString (evaluate (messageScript)).toString();
    // A brace left in the text would be a placeholder of the template that was not filled in.
    report.check ("the store's template filled in", message.startsWith ("Hi! I'd like the ") && message.contains (ShellCase::demoEmail)
                                                        && ! message.containsChar ('{'), message);
    // A known other text, so that the comparison at the end cannot pass on what the clipboard held
    // earlier.
    juce::SystemClipboard::copyTextToClipboard ("before the message");
    const auto openedBefore = HarnessDesktop::openedLines (opened, 0).size();
    clearCalls();

    if (! report.check ("the Telegram channel is clicked", editor->click ("[data-role=plans-dialog] [data-role=plan-channel][data-channel=telegram]")))
        return false;

    const auto lines = HarnessDesktop::openedLines (opened, openedBefore + 1);
    // The last line counts only if the log grew. With 2 lines before, a third one is taken as the
    // link; with none added the link is empty and the check below fails instead of reading an old
    // one.
    const auto link = lines.size() > openedBefore ? lines[lines.size() - 1] : juce::String();
    report.check ("the recording opener is asked to open one link", lines.size() == openedBefore + 1, lines.joinIntoString (" | "));
    // Plus signs become spaces before the percent codes are decoded, so an encoded plus in the
    // message stays a plus.
    report.check ("an https link that carries the message, percent-encoded",
                  link.startsWith ("https://") && juce::URL::removeEscapeChars (link.replace ("+", " ")).contains (message) && ! link.contains (" "), link);
    report.check ("the page passed the message to openUrl",
                  juce::JSON::fromString (evaluate ("window.__road.calls.find(c => c.name === 'openUrl')?.params[1] ?? ''")).toString() == message,
                  evaluate ("window.__road.calls.find(c => c.name === 'openUrl')?.params"));
    const auto clipboard = HarnessDesktop::clipboardText();
    const bool copied = report.check ("the clipboard holds the message", clipboard == message, clipboard);
    report.check ("and no \"Could not open\" text", ! describePage().contains ("Could not open"), describePage());
    shots ("plan-message");
    editor->pressKey ("Escape");
    // Not reported; it only lets the dialog go before the next step uses the page.
    editor->page().waitUntil ("!document.querySelector('[data-role=plans-dialog]')", 5000);
    return copied;
}

// Serves the catalogue again with a higher version, then follows the answer through the toast, the
// opener and the page's native call. The toast alone decides the return value.
bool InstrumentRoad::updateChecked()
{
    section ("13. \"Check for updates\" with a newer version on the service");

    if (! report.check ("the service is served again with 9.9.0 as the latest version",
                        catalogue.serve ({ "STORAGE_PORT=443", "LATEST_APP_VERSION=9.9.0" }), catalogue.lastOutput()))
        return false;

    const auto openedBefore = HarnessDesktop::openedLines (opened, 0).size();
    clearCalls();

    if (! openAccountMenu() || ! report.check ("\"Check for updates\" is clicked", editor->click ("[data-role=account-menu] [data-action=check-updates]")))
        return false;

    const auto toast = utf8 ("Velmoranth 9.9.0 is out \xe2\x80\x94 the download opens in your browser.");
    // Looks for the exact text in the recorded list, not in the page's elements, so the toast need
    // not still be on screen.
    const bool told = waitPage ("window.__road.toasts.includes(" + literal (toast) + ")", "the toast \"" + toast + "\"", 15000, "window.__road.toasts");
    const auto lines = HarnessDesktop::openedLines (opened, openedBefore + 1);
    report.check ("the recording opener gets the service's update address", lines.size() == openedBefore + 1
                                                                                 && lines[lines.size() - 1] == "https://velmoranth.invalid/download",
                  lines.joinIntoString (" | "));
    // All openUrl calls are compared at once, so a second call fails as well as a wrong parameter.
    // The script's own answer is a JSON string, which is why the expected text goes through
    // literal.
    report.check ("through openUrl with no clipboard text",
                  evaluate ("JSON.stringify(window.__road.calls.filter(c => c.name === 'openUrl').map(c => c.params))") == literal ("[[\"https://velmoranth.invalid/download\",\"\"]]"),
                  evaluate ("JSON.stringify(window.__road.calls.filter(c => c.name === 'openUrl').map(c => c.params))"));
    shots ("update-checked");
    return told;
}
