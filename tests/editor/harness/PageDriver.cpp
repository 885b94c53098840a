/*
 * Turns the web view's asynchronous script answers into plain return values by running the message
 * loop in short slices until an answer or a deadline comes. Everything rests on evaluate: settle,
 * waitUntil and roundTrips call it, and callNative goes through settle. A promise cannot be
 * carried back as JSON, so its outcome is parked in an object on the page's window and polled from
 * here.
 */
#include "PageDriver.h"

namespace
{
// The answer is delivered on this same thread, so sleeping instead of dispatching would keep it
// from ever arriving.
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

PageDriver::PageDriver (juce::WebBrowserComponent& b) : browser (b)
{
}

PageDriver::Outcome PageDriver::evaluate (const juce::String& script, int timeoutMs)
{
    // Shared with the callback, which may still come after a time-out.
    auto result = std::make_shared<std::optional<Outcome>>();

    // The script is placed after a return, so it must be one expression; statements need a
    // function around them. Results are JSON text: 1 + 1 gives 2, while a string comes back with
    // its quotes.
    browser.evaluateJavascript ("JSON.stringify((() => { return (" + script + "); })())",
                                [result] (juce::WebBrowserComponent::EvaluationResult r)
                                {
                                    if (const auto* value = r.getResult())
                                        result->emplace (Outcome { true, value->toString(), {} });
                                    else
                                        result->emplace (Outcome { false, {}, r.getError() != nullptr ? r.getError()->message : "no result" });
                                });

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! result->has_value() && juce::Time::getMillisecondCounter() < deadline)
        pump();

    return result->has_value() ? **result : Outcome { false, {}, "no answer within " + juce::String (timeoutMs) + " ms" };
}

PageDriver::Outcome PageDriver::settle (const juce::String& expression, int timeoutMs)
{
    // A fresh slot per call keeps a promise that settles after its time-out from writing into a
    // later call's result.
    const auto slot = juce::String (nextSlot++);
    // Null marks a pending slot. Starting inside then() turns an immediate throw into a rejection,
    // and undefined becomes null because JSON has no text for it.
    const auto started = evaluate ("(() => {"
                                   " const slots = (window.__harnessSlots = window.__harnessSlots || {});"
                                   " slots[" + slot + "] = null;"
                                   " Promise.resolve().then(() => (" + expression + "))"
                                   "  .then(v => { slots[" + slot + "] = { ok: true, json: JSON.stringify(v === undefined ? null : v) }; },"
                                   "        e => { slots[" + slot + "] = { ok: false, error: String(e) }; });"
                                   " return true; })()",
                                   timeoutMs);

    if (! started.ok)
        return started;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        const auto polled = evaluate ("window.__harnessSlots[" + slot + "]", timeoutMs);

        if (! polled.ok)
            return polled;

        // The value is JSON inside JSON: for 5 the slot reads {"ok":true,"json":"5"}, and parsing
        // takes off the outer layer. A pending slot parses to null, which is no object.
        const auto parsed = juce::JSON::parse (polled.json);

        if (parsed.isObject())
        {
            if (static_cast<bool> (parsed["ok"]))
                return { true, parsed["json"].toString(), {} };

            return { false, {}, parsed["error"].toString() };
        }

        pump();
    }

    return { false, {}, "the promise did not settle within " + juce::String (timeoutMs) + " ms" };
}

PageDriver::Outcome PageDriver::callNative (const juce::String& name, const juce::String& argumentsJson, int timeoutMs)
{
    // The arguments must be a JSON array, since they are spread into the call; the name is quoted
    // without escaping.
    return settle ("window.velmoranthPage.callNative(" + name.quoted() + ", ..." + argumentsJson + ")", timeoutMs);
}

bool PageDriver::waitUntil (const juce::String& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // An exception counts as not yet true, so a condition may reach into objects the page has
        // still to create.
        const auto polled = evaluate ("(() => { try { return !!(" + condition + "); } catch (e) { return false; } })()", timeoutMs);

        if (polled.ok && polled.json == "true")
            return true;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (25);
    }

    return false;
}

void PageDriver::roundTrips (int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The answer itself is ignored; waiting for it shows that the page has had a turn.
        evaluate ("true");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    }
}
