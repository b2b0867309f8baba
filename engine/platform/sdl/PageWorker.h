#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

// A page decoded into memory, rows `width * 4` bytes apart, in the renderer's layout.
struct DecodedPage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// Decodes pages on a thread of its own ahead of their first draw, so that the frame that draws one
// only uploads it. Pages are decoded one at a time in the order asked for; a decoded page waits until
// it is taken or dropped.
class PageWorker {
public:
    PageWorker() = default;
    ~PageWorker();
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    // Queues a page, unless it is queued, being decoded or decoded already.
    void request(const std::filesystem::path& file);
    // Hands over the decoded page, waiting while it is being decoded. False when it was never asked
    // for, failed to decode, or is still only queued (it is then taken off the queue: decoding it
    // there and then costs the caller no more than waiting would).
    bool take(const std::filesystem::path& file, DecodedPage& out);
    // Frees every decoded page nobody took and empties the queue (the page being decoded is dropped
    // when it is done).
    void dropUntaken();
    // Whether the page is decoded and waiting to be taken.
    bool ready(const std::filesystem::path& file) const;
    // Decoded pages waiting to be taken, and their bytes (for the memory figures).
    std::size_t waitingBytes() const;

private:
    enum class State { Queued, Decoding, Done, Failed };
    struct Entry {
        State state = State::Queued;
        DecodedPage page;
        bool dropped = false;
    };
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::filesystem::path> queue_;
    std::map<std::filesystem::path, Entry> entries_;
    std::thread thread_;
    bool stop_ = false;
};

}  // namespace eng
