/*
 * Queues frames for the radio's side of the line and hands each one out once the line, paced at
 * one byte time per byte, would have carried its last byte. push places each frame, arming late
 * and split faults on Radio frames, while startOf and endOf time an item from lineFree_, the end
 * of the last item handed out. takeDue releases the finished items from the front in order,
 * applies the byte faults and tells the sent hook. nextDue tells the caller how long it may sleep,
 * and clear drops the queue and armed faults but keeps lineFree_.
 */
#include "simulator/output_line.h"

#include <algorithm>

namespace quelm::sim {

OutputLine::OutputLine(int baud) : baud_(baud), byteTime_(0) { setBaud(baud); }

void OutputLine::setBaud(int baud)
{
    baud_ = std::max(baud, 1);
    // Ten bits a byte: at 9600 baud, 10 s / 9600 is about 1.042 ms a byte. A baud below 1 is
    // raised to 1, so the division never divides by zero.
    byteTime_ = std::chrono::duration_cast<Duration>(std::chrono::seconds(10)) / baud_;
}

void OutputLine::push(const Bytes& frame, Origin origin, Clock::time_point now)
{
    if (frame.empty())
        return;
    Item item{frame, now, Duration(0), origin};
    if (origin == Origin::Echo) {
        // The echo is the bus itself: it does not wait behind a late answer.
        const auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                          [&](const Item& i) { return i.notBefore > now; });
        queue_.insert(waiting, std::move(item));
        return;
    }
    if (origin == Origin::Radio && late_) {
        item.notBefore = now + *late_;
        late_.reset();
    }
    if (origin == Origin::Radio && split_ && frame.size() >= 2) {
        const auto half = frame.begin() + static_cast<std::ptrdiff_t>(frame.size() / 2);
        // The second piece has the same notBefore but waits `gap` after the first piece ends,
        // since its gapBefore counts from lineFree_.
        Item second{Bytes(half, frame.end()), item.notBefore, *split_, origin};
        item.bytes.assign(frame.begin(), half);
        split_.reset();
        queue_.push_back(std::move(item));
        queue_.push_back(std::move(second));
        return;
    }
    queue_.push_back(std::move(item));
}

OutputLine::Clock::time_point OutputLine::startOf(const Item& item) const
{
    // For example, with lineFree_ at t=10 ms, no gap and notBefore at t=40 ms (a late answer), the
    // item starts at 40 ms.
    return std::max(lineFree_ + item.gapBefore, item.notBefore);
}

OutputLine::Clock::time_point OutputLine::endOf(const Item& item) const
{
    return startOf(item) + byteTime_ * static_cast<long>(item.bytes.size());
}

std::optional<std::uint8_t> OutputLine::applyByteFaults(std::uint8_t byte)
{
    std::optional<std::uint8_t> out = byte;
    // Each armed fault counts down one byte per call. At zero it drops or inverts this byte and is
    // removed, so faults armed with equal skips all act on the same byte.
    for (auto it = byteFaults_.begin(); it != byteFaults_.end();) {
        if (it->skip > 0) {
            --it->skip;
            ++it;
            continue;
        }
        if (it->drop)
            out.reset();
        else if (out)
            out = static_cast<std::uint8_t>(*out ^ 0xFF);
        it = byteFaults_.erase(it);
    }
    return out;
}

Bytes OutputLine::takeDue(Clock::time_point now)
{
    Bytes out;
    while (!queue_.empty()) {
        const Item& item = queue_.front();
        const auto end = endOf(item);
        if (now < end)
            break;
        for (const std::uint8_t byte : item.bytes)
            if (const auto b = applyByteFaults(byte))
                out.push_back(*b);
        // The ideal end, not `now`: a late call does not push the following frames later.
        lineFree_ = end;
        if (sentHook_)
            sentHook_(item.bytes, item.origin, end);
        queue_.pop_front();
    }
    return out;
}

std::optional<OutputLine::Clock::time_point> OutputLine::nextDue() const
{
    if (queue_.empty())
        return std::nullopt;
    return endOf(queue_.front());
}

void OutputLine::clear()
{
    queue_.clear();
    late_.reset();
    split_.reset();
    byteFaults_.clear();
}

}  // namespace quelm::sim
