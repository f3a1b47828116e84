/*
 * A loopback HTTP server that runs on its own thread to feed the update tests. The thread accepts
 * one connection at a time and reads the request up to the blank line after the headers. It stores
 * that text and counts the request, then either answers with the configured status and body (or a
 * 302 while redirects are left) or holds the socket open when hanging. The configured answer and
 * the last request are shared with the test thread under lock, while hanging and the request count
 * are atomics. Destroying the server stops the thread, and that also closes every held connection.
 */
#pragma once

// A tiny HTTP server on 127.0.0.1 for the update tests: the client side is the real JUCE and curl
// stack, and nothing leaves this machine.

#include <juce_core/juce_core.h>

#include <atomic>

namespace testing_support
{
class FeedServer : private juce::Thread
{
public:
    FeedServer() : juce::Thread ("test feed server")
    {
        // Port 0 lets the system choose a free port, and url() reports whatever port was bound.
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~FeedServer() override
    {
        // The accept loop checks for exit every pollMs (20 ms), so the 5 s stop timeout is far
        // more than it needs.
        signalThreadShouldExit();
        stopThread (stopTimeoutMs);
    }

    /** What the next requests are answered with. While it hangs, the server accepts, reads each
        request and then never answers it until it is destroyed. */
    void answer (int status, const juce::String& body)
    {
        const juce::ScopedLock sl (lock);
        statusCode = status;
        responseBody = body;
    }

    void hang (bool shouldHang = true) { hanging = shouldHang; }

    /** The next `count` requests are answered with a 302 to `location` (sent as it is given). */
    void redirect (int count, const juce::String& location)
    {
        const juce::ScopedLock sl (lock);
        redirectsLeft = count;
        redirectLocation = location;
    }

    juce::String url() const { return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/updates.json"; }

    int requestCount() const { return requests.load(); }

    juce::String lastRequest() const
    {
        const juce::ScopedLock sl (lock);
        return request;
    }

private:
    static constexpr int stopTimeoutMs = 5000;
    static constexpr int pollMs = 20;
    static constexpr int requestWaitMs = 2000;

    juce::StreamingSocket listener;
    juce::CriticalSection lock;
    int statusCode = 200;
    juce::String responseBody;
    juce::String request;
    int redirectsLeft = 0;
    juce::String redirectLocation;
    std::atomic<bool> hanging { false };
    std::atomic<int> requests { 0 };

    void run() override
    {
        // Hung connections are owned by this local array, so they stay open until run() returns,
        // which happens only while the server is being destroyed.
        juce::OwnedArray<juce::StreamingSocket> held;

        while (! threadShouldExit())
        {
            // A bounded wait instead of a blocking accept lets threadShouldExit be checked at
            // least every 20 ms.
            if (listener.waitUntilReady (true, pollMs) <= 0)
                continue;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                continue;

            const auto text = readRequest (*client);

            {
                const juce::ScopedLock sl (lock);
                request = text;
            }

            // The request is counted after its text is stored, so once requestCount() has grown,
            // lastRequest() already holds that request.
            ++requests;

            if (hanging)
            {
                held.add (client.release());
                continue;
            }

            respond (*client);
        }
    }

    juce::String readRequest (juce::StreamingSocket& client)
    {
        juce::MemoryBlock bytes;
        char buffer[1024];
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) requestWaitMs;

        // Reading stops at the end of the headers ("\r\n\r\n"), when the client closes or fails,
        // or after 2 s. Any request body is not waited for.
        while (! bytes.toString().contains ("\r\n\r\n") && juce::Time::getMillisecondCounter() < deadline)
        {
            if (client.waitUntilReady (true, pollMs) <= 0)
                continue;

            // A non-blocking read takes whatever has arrived, up to 1024 bytes.
            const auto got = client.read (buffer, (int) sizeof (buffer), false);

            if (got <= 0)
                break;

            bytes.append (buffer, (size_t) got);
        }

        return bytes.toString();
    }

    void respond (juce::StreamingSocket& client)
    {
        int status;
        juce::String body;
        juce::String location;

        {
            const juce::ScopedLock sl (lock);
            status = statusCode;
            body = responseBody;

            // A pending redirect takes precedence over the configured answer. For example,
            // redirect (2, x) makes the next two requests get a 302 to x with an empty body, and
            // the third gets the configured status.
            if (redirectsLeft > 0)
            {
                --redirectsLeft;
                status = 302;
                body = {};
                location = redirectLocation;
            }
        }

        const auto payload = body.toStdString();
        juce::String head;
        head << "HTTP/1.1 " << status << " Test\r\n";

        if (location.isNotEmpty())
            head << "Location: " << location << "\r\n";

        // Content-Length counts the UTF-8 bytes of the body, not its characters. "Connection:
        // close" tells the client not to reuse the socket, since it is dropped after this one
        // answer.
        head << "Content-Type: application/json\r\n"
             << "Content-Length: " << (int) payload.size() << "\r\n"
             << "Connection: close\r\n\r\n";

        const auto headText = head.toStdString();
        client.write (headText.data(), (int) headText.size());

        // A write may send only part of the buffer, so the loop carries on from the offset until
        // every byte is out or a write fails.
        for (size_t sent = 0; sent < payload.size();)
        {
            const auto wrote = client.write (payload.data() + sent, (int) (payload.size() - sent));

            if (wrote <= 0)
                break;

            sent += (size_t) wrote;
        }
    }
};
} // namespace testing_support
