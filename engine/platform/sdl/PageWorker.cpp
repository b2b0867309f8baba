/*
 * Decodes PNG pages on a background thread and keeps each result until it is collected. A request
 * adds an entry and a queue slot; the thread marks the entry as decoding, reads the page with the
 * lock released, then records success or failure, and taking the page removes the entry. One mutex
 * guards the queue, the entries and the stop flag, while one condition wakes the thread for work
 * and the other wakes callers waiting for a page.
 */
#include "engine/platform/sdl/PageWorker.h"

namespace eng {

// Both builds: the browser's worker never started its thread, so this only clears the queue.
PageWorker::~PageWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // A decode in progress is not interrupted: the join lasts until it ends and the thread sees
    // the stop flag.
    if (thread_.joinable()) thread_.join();
}

}  // namespace eng

#ifndef __EMSCRIPTEN__

#include <algorithm>
#include <cstring>

#include "engine/platform/sdl/PageReader.h"

namespace eng {

void PageWorker::request(const std::filesystem::path& file) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A failed page keeps its entry as well, so asking again does nothing until take or
        // dropUntaken removes it.
        if (stop_ || entries_.contains(file)) return;
        entries_[file] = Entry{};
        queue_.push_back(file);
        // The thread starts with the first request and blocks on the mutex until this scope ends.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

bool PageWorker::take(const std::filesystem::path& file, DecodedPage& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto found = entries_.find(file);
    if (found == entries_.end()) return false;
    if (found->second.state == State::Queued) {
        queue_.erase(std::remove(queue_.begin(), queue_.end(), file), queue_.end());
        entries_.erase(found);
        return false;
    }
    // Waiting releases the mutex, and a dropped entry may be erased meanwhile, so the file is
    // looked up afresh each time instead of reusing the iterator; a vanished entry ends the wait
    // with false.
    finished_.wait(lock, [&] {
        auto it = entries_.find(file);
        return it == entries_.end() || it->second.state == State::Done || it->second.state == State::Failed;
    });
    found = entries_.find(file);
    if (found == entries_.end()) return false;
    const bool done = found->second.state == State::Done;
    if (done) out = std::move(found->second.page);
    entries_.erase(found);
    return done;
}

void PageWorker::dropUntaken() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.state == State::Decoding) {
            // The thread still has this page in hand, so the entry is only marked and run erases
            // it afterwards.
            it->second.dropped = true;
            ++it;
        } else {
            it = entries_.erase(it);
        }
    }
}

bool PageWorker::ready(const std::filesystem::path& file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(file);
    return found != entries_.end() && found->second.state == State::Done;
}

std::size_t PageWorker::waitingBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t bytes = 0;
    // Queued, decoding and failed entries hold no pixels and add nothing; a finished 2048 x 2048
    // page adds 16,777,216 bytes.
    for (const auto& [file, entry] : entries_) bytes += entry.page.pixels.size();
    return bytes;
}

void PageWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        const std::filesystem::path file = queue_.front();
        queue_.pop_front();
        entries_[file].state = State::Decoding;
        // Decoding fills only local data, so other calls can use the queue and entries meanwhile.
        lock.unlock();

        DecodedPage page;
        PageBands bands;
        bands.begin = [&page](int width, int height) {
            page.width = width;
            page.height = height;
            page.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
            return true;
        };
        bands.band = [&page](const std::uint8_t* pixels, int first, int rows, int pitch) {
            // The band's pitch may differ from the page's packed rows. At width 100 a row is 400
            // bytes, so row 2 of a band starting at 64 lands at byte 26,400.
            const std::size_t row = static_cast<std::size_t>(page.width) * 4;
            for (int y = 0; y < rows; ++y)
                std::memcpy(page.pixels.data() + static_cast<std::size_t>(first + y) * row,
                            pixels + static_cast<std::ptrdiff_t>(y) * pitch, row);
            return true;
        };
        const bool ok = readPngInBands(file, bands);

        lock.lock();
        auto it = entries_.find(file);
        if (it != entries_.end()) {
            if (it->second.dropped) {
                entries_.erase(it);
            } else {
                it->second.state = ok ? State::Done : State::Failed;
                if (ok) it->second.page = std::move(page);
            }
        }
        // Wakes every waiter, since each may want a different file, and does so for dropped pages
        // too.
        finished_.notify_all();
    }
}

}  // namespace eng

#else

namespace eng {

// The browser build decodes on its one thread, when a page is first drawn: a worker is never made
// there, and these only keep the renderer's calls to it linking.
void PageWorker::request(const std::filesystem::path&) {}
bool PageWorker::take(const std::filesystem::path&, DecodedPage&) {
    return false;
}
void PageWorker::dropUntaken() {}
bool PageWorker::ready(const std::filesystem::path&) const {
    return false;
}
std::size_t PageWorker::waitingBytes() const {
    return 0;
}
void PageWorker::run() {}

}  // namespace eng

#endif
