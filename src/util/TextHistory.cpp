#include "TextHistory.h"

#include <algorithm>

namespace orvinel {

std::size_t TextHistory::BytesOf(const Step& step)
{
    std::size_t bytes = sizeof(Step) + step.swaps.capacity() * sizeof(Swap);
    for (const Swap& swap : step.swaps)
        bytes += swap.text.capacity();
    return bytes;
}

void TextHistory::Record(Step step)
{
    while (steps_.size() > done_) {
        bytes_ -= BytesOf(steps_.back());
        steps_.pop_back();
    }
    if (step.typing && Join(step)) {
        steps_.back().place = nextPlace_++;
        return;
    }
    step.place = nextPlace_++;
    bytes_ += BytesOf(step);
    steps_.push_back(std::move(step));
    ++done_;
}

// Typing next to the typing before it: an insert right behind the last
// insert, or a delete right before (Backspace) or at (Delete) the last
// delete.
bool TextHistory::Join(const Step& step)
{
    if (steps_.empty() || !steps_.back().typing)
        return false;
    Step& last = steps_.back();
    Swap& before = last.swaps.front();
    const Swap& now = step.swaps.front();
    const std::size_t bytes = BytesOf(last);
    if (before.text.empty() && now.text.empty() && now.position == before.position + before.length) {
        before.length += now.length;
    } else if (before.length == 0 && now.length == 0 && now.position + now.text.size() == before.position) {
        before.text.insert(0, now.text);
        before.position = now.position;
    } else if (before.length == 0 && now.length == 0 && now.position == before.position) {
        before.text += now.text;
    } else {
        return false;
    }
    bytes_ = bytes_ - bytes + BytesOf(last);
    return true;
}

void TextHistory::Trim(std::size_t budget)
{
    while (bytes_ > budget) {
        if (done_ > 1) {
            bytes_ -= BytesOf(steps_.front());
            firstPlace_ = steps_.front().place;
            steps_.pop_front();
            --done_;
        } else if (steps_.size() > done_ + 1) {
            bytes_ -= BytesOf(steps_.back());
            steps_.pop_back();
        } else {
            break;
        }
    }
}

// The places of the steps grow from the first step to the last, so the step
// of a place is found by halving.
HistoryReach TextHistory::ReachOf(std::uint64_t place) const
{
    if (place == firstPlace_)
        return HistoryReach::Reached;
    const auto at = std::lower_bound(steps_.begin(), steps_.end(), place,
                                     [](const Step& step, std::uint64_t p) { return step.place < p; });
    if (at == steps_.end() || at->place != place)
        return HistoryReach::Unknown;
    return static_cast<std::size_t>(at - steps_.begin()) < done_ ? HistoryReach::Reached : HistoryReach::Ahead;
}

void TextHistory::Clear()
{
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
    firstPlace_ = nextPlace_++;
}

}  // namespace orvinel
