/*
 * Acts as the source of an XDND file drag, driven by a timer that polls the X connection. start
 * creates the single Drag while the primary button is down; its ticks follow the pointer, tell the
 * window below about it, and drop once the button is up and the target has accepted. The target
 * then fetches the file list through the X selection. Ticks and the deferred deletion run on the
 * message thread and current has no lock, so start and isActive belong on that thread too. Apart
 * from the includes at the top, the code is built only on Linux.
 */
#include "editor/LinuxFileDrag.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>

namespace LinuxFileDrag
{
namespace
{
constexpr int tickMs = 10;
constexpr int statusWaitMs = 500;    // after the release, for the target's answer to the last position
constexpr int finishWaitMs = 5000;   // after the drop, for the target to take the data
constexpr int longestDragMs = 120000;
constexpr long highestVersion = 5;

// One connection for the process's drags, kept open: each drag gets a window of its own from it,
// so that a target never sees a new drag come from the window of the one before (X reuses a
// closed connection's window ids, and GTK ignores an enter from a source it has just finished with).
Display* sharedDisplay()
{
    // Opened on the first call only; a failed open is remembered as null, and every later drag is
    // then refused.
    static Display* display = XOpenDisplay (nullptr);
    return display;
}

// One drag from press to finish. It moves through three stages: tracking while releasedAt is 0,
// waiting for an answer once it is set, and serving the data once dropped is true.
class Drag final : private juce::Timer
{
public:
    // The caller owns the result. Null means that there is no X display or that the button is
    // already up.
    static Drag* create (const juce::StringArray& paths)
    {
        auto* display = sharedDisplay();

        if (display == nullptr)
            return nullptr;

        const auto root = DefaultRootWindow (display);
        ::Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;

        // Only while the primary button is held: that is when the page asks for a drag.
        if (! XQueryPointer (display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask) || (mask & Button1Mask) == 0)
            return nullptr;

        return new Drag (display, paths);
    }

    ~Drag() override
    {
        stopTimer();

        // A target that has been entered but got no drop must be told that the drag is gone. After
        // a drop, XdndLeave would contradict it.
        if (currentTarget != 0 && ! dropped)
            send (currentTarget, atom ("XdndLeave"), {});

        // Destroying the window also gives up the selection it owns. The connection itself stays
        // open for the next drag.
        XDestroyWindow (display, source);
        XFlush (display);
    }

private:
    Drag (Display* d, const juce::StringArray& paths) : display (d)
    {
        // The text/uri-list format wants one URI per line, each ended by CR LF. The text is built
        // once, before a target can ask for it.
        for (const auto& path : paths)
            uriList << juce::URL (juce::File (path)).toString (false) << "\r\n";

        // Never mapped, so it is not seen; it serves as the drag's identity in each message and as
        // the owner of the selection.
        source = XCreateSimpleWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput (display, source, PropertyChangeMask);
        // Owning the selection is what makes the target's request for the data arrive here as a
        // SelectionRequest event.
        XSetSelectionOwner (display, atom ("XdndSelection"), source, CurrentTime);
        XFlush (display);
        started = juce::Time::getMillisecondCounter();
        startTimer (tickMs);
    }

    Atom atom (const char* name) { return XInternAtom (display, name, False); }

    // Sends one XDND client message. Slot 0 always holds the source window and the data fills
    // slots 1 to 4, so at most four values fit.
    void send (::Window target, Atom type, std::initializer_list<long> data)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) source;
        int i = 1;

        for (auto value : data)
            event.xclient.data.l[i++] = value;

        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    // The XDND-aware window under the pointer: the topmost top-level window there, then down
    // through its children. Windows that bypass the window manager (drag icons, which follow the
    // pointer, and menus) take no drops and are looked through.
    ::Window targetAt (int rootX, int rootY, long& version)
    {
        const auto root = DefaultRootWindow (display);
        ::Window rootReturn = 0, parentReturn = 0, top = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (! XQueryTree (display, root, &rootReturn, &parentReturn, &children, &count))
            return 0;

        // XQueryTree lists children from bottom to top, so counting down meets the topmost window
        // first.
        for (auto i = (int) count; --i >= 0 && top == 0;)
        {
            XWindowAttributes a {};

            if (XGetWindowAttributes (display, children[i], &a) && a.map_state == IsViewable && ! a.override_redirect
                && rootX >= a.x && rootX < a.x + a.width && rootY >= a.y && rootY < a.y + a.height)
                top = children[i];
        }

        if (children != nullptr)
            XFree (children);

        // Each round goes one level down to the child under the pointer. The search ends with the
        // first aware window, or with 0 when no child is left there.
        for (auto window = top; window != 0;)
        {
            if (isAware (window, version))
                return window;

            int x = 0, y = 0;
            ::Window child = 0;

            if (! XTranslateCoordinates (display, root, window, rootX, rootY, &x, &y, &child))
                return 0;

            window = child;
        }

        return 0;
    }

    // Writes version only when the property could be read, so the caller sets a starting value.
    bool isAware (::Window window, long& version)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, window, atom ("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count,
                                &remaining, &data) != Success || data == nullptr)
            return false;

        // Xlib hands back 32-bit format items as longs, which take 8 bytes on 64-bit systems, so
        // the value is read as an Atom and not as a 32-bit integer.
        version = count > 0 ? (long) *reinterpret_cast<Atom*> (data) : 0;
        XFree (data);
        return count > 0;
    }

    void answerSelection (const XSelectionRequestEvent& request)
    {
        XEvent reply {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        // None tells the requestor that the conversion was refused; it stays so for any target
        // other than the two handled below.
        reply.xselection.property = None;
        reply.xselection.time = request.time;

        // Older requestors may leave the property out, in which case the convention is to use the
        // target atom as its name.
        const auto property = request.property != None ? request.property : request.target;

        if (request.target == atom ("text/uri-list"))
        {
            // Format 8 makes the length a count of bytes; the terminating null is not included.
            XChangeProperty (display, request.requestor, property, request.target, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (uriList.toRawUTF8()), (int) uriList.getNumBytesAsUTF8());
            reply.xselection.property = property;
        }
        else if (request.target == atom ("TARGETS"))
        {
            const Atom targets[] = { atom ("TARGETS"), atom ("text/uri-list") };
            XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (targets), 2);
            reply.xselection.property = property;
        }

        // Sent on refusal too, since the requestor waits for an answer either way.
        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
        XFlush (display);
    }

    void readEvents()
    {
        // XNextEvent blocks on an empty queue, so asking XPending first keeps the message thread
        // from hanging.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == SelectionRequest)
            {
                answerSelection (event.xselectionrequest);
            }
            else if (event.type == ClientMessage && (::Window) event.xclient.data.l[0] == currentTarget)
            {
                // Only answers from the current target get this far; a late one from a window
                // already left is dropped.
                if (event.xclient.message_type == atom ("XdndStatus"))
                {
                    statusReceived = true;
                    // Bit 0 is the accept flag: 3 means accepted, 2 means refused.
                    accepted = (event.xclient.data.l[1] & 1) != 0;
                }
                else if (event.xclient.message_type == atom ("XdndFinished"))
                {
                    finished = true;
                }
            }
        }
    }

    // Events are read first, so that the decisions below use the target's newest answer.
    void timerCallback() override
    {
        readEvents();
        const auto now = juce::Time::getMillisecondCounter();

        // Unsigned subtraction stays right when the millisecond counter wraps: started at
        // 4294967290 and now 10 gives 16.
        if (finished || now - started > (juce::uint32) longestDragMs || (dropped && now - droppedAt > (juce::uint32) finishWaitMs))
        {
            end();
            return;
        }

        // After the drop the pointer no longer matters; further ticks only answer selection
        // requests and wait for XdndFinished.
        if (dropped)
            return;

        ::Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer (display, DefaultRootWindow (display), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);

        // Also runs on the tick that first sees the button up, so the target gets the final
        // position before the drop is decided.
        if (releasedAt == 0)
        {
            long version = 0;
            const auto target = targetAt (rootX, rootY, version);

            if (target != currentTarget)
            {
                if (currentTarget != 0)
                    send (currentTarget, atom ("XdndLeave"), {});

                currentTarget = target;
                targetVersion = juce::jmin (version, highestVersion);
                // An answer from the previous window must not count for the new one.
                statusReceived = accepted = false;
                // No pointer position on the root is negative, so the first XdndPosition to a new
                // target always goes out.
                lastX = lastY = -1;

                // The version travels in the top byte, so 5 is sent as 83886080. The low bit stays
                // 0 because the single offered type fits in the message itself.
                if (currentTarget != 0)
                    send (currentTarget, atom ("XdndEnter"), { targetVersion << 24, (long) atom ("text/uri-list"), 0, 0 });
            }

            if (currentTarget != 0 && (rootX != lastX || rootY != lastY))
            {
                lastX = rootX;
                lastY = rootY;
                // The drop must rest on the answer to the latest position, not on an earlier one.
                // The position is packed with x in the high 16 bits: 300, 200 becomes 19661000.
                statusReceived = false;
                // Copy only: the files stay in the library.
                send (currentTarget, atom ("XdndPosition"), { 0, ((long) rootX << 16) | (long) rootY, CurrentTime,
                                                              (long) atom ("XdndActionCopy") });
            }

            if ((mask & Button1Mask) != 0)
                return;

            // 0 means "still held", so a release at counter value 0 is stored as 1.
            releasedAt = juce::jmax ((juce::uint32) 1, now);
        }

        // Released: drop where the target has answered that it takes the files.
        if (currentTarget == 0 || (statusReceived && ! accepted) || (! statusReceived && now - releasedAt > (juce::uint32) statusWaitMs))
        {
            // Nothing to drop on, a refusal, or silence for too long: released at 1000, an
            // unanswered drag gives up on the first tick after 1500. The destructor then sends the
            // XdndLeave.
            end();
            return;
        }

        // When no answer has come yet, nothing happens here and the next tick looks again.
        if (statusReceived && accepted)
        {
            send (currentTarget, atom ("XdndDrop"), { 0, CurrentTime });
            dropped = true;
            droppedAt = now;
        }
    }

    // Defined below the class because it needs current, which in turn needs the complete type.
    void end();

    // Borrowed from sharedDisplay and not closed here.
    Display* display = nullptr;
    ::Window source = 0, currentTarget = 0;
    long targetVersion = 0;
    bool statusReceived = false, accepted = false, dropped = false, finished = false;
    int lastX = -1, lastY = -1;
    juce::uint32 started = 0, releasedAt = 0, droppedAt = 0;
    juce::String uriList;

    JUCE_DECLARE_NON_COPYABLE (Drag)
};

// Owns the running drag; being non-null is also what marks a drag as active.
std::unique_ptr<Drag> current;

void Drag::end()
{
    // Stopped at once, so that no further tick can run before the queued deletion does.
    stopTimer();
    // Not from inside its own callback.
    juce::MessageManager::callAsync ([] { current.reset(); });
}
} // namespace

bool start (const juce::StringArray& paths)
{
    // A drag that has ended still blocks a new one until its queued deletion has run.
    if (paths.isEmpty() || current != nullptr)
        return false;

    current.reset (Drag::create (paths));
    // True means that the drag has begun; whether the files were taken is not reported.
    return current != nullptr;
}

bool isActive()
{
    return current != nullptr;
}
} // namespace LinuxFileDrag
#endif
