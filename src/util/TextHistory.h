#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace orvinel {

// Where a place of a text's history stands from the text's own place.
enum class HistoryReach {
    Reached,  // the text's place, or one Undo goes back through
    Ahead,    // one only Redo reaches
    Unknown,  // no longer held: dropped by a change made after Undo, by the budget, or never a place
};

// What Undo and Redo of a view go through: the view's own steps, each the
// bytes one change took out, kept within a byte budget.
//
// A step is one or more swaps. A swap knows where a change was made, how
// many bytes it put into the text there, and the bytes it took out. Doing
// the swap puts those bytes back and keeps the ones it takes out instead:
// the same swap undoes the change and, done again, redoes it. A step so
// holds one side of its change only, the side that is not in the text.
//
// The budget counts the bytes of every step; past it, the oldest steps go
// first. The step next to the current place on either side always stays, so
// the change just made (a Generate over hand-written code, say) can always
// be taken back, whatever its size.
class TextHistory {
public:
    struct Swap {
        std::size_t position = 0;
        std::size_t length = 0;  // the bytes the change put in, at position
        std::string text;        // the bytes it took out
    };
    struct Step {
        std::vector<Swap> swaps;
        // A keystroke's insert or delete, which the next one next to it
        // joins, so that Undo takes back typed words rather than letters.
        bool typing = false;
        std::uint64_t place = 0;  // set by Record: the text's place once the step is in it
    };

    // Where the text stands in the history: the same number whenever Undo
    // and Redo bring the text back to a place, a new one after any other
    // change recorded, so that what is known of a text at a place can be
    // found again after Undo or Redo.
    std::uint64_t Place() const { return done_ > 0 ? steps_[done_ - 1].place : firstPlace_; }
    HistoryReach ReachOf(std::uint64_t place) const;

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // The bytes the steps hold, with what each step and swap costs besides.
    std::size_t Bytes() const { return bytes_; }
    std::size_t Steps() const { return steps_.size(); }
    // Adds a step after the current place, dropping the steps that could be
    // redone; a typing step next to the typing step before it joins that one.
    void Record(Step step);
    // Hands the step to take back (or do again) to swap, which does it and
    // leaves the step holding the other side; false when there is none.
    template <class Fn>
    bool Undo(Fn&& swap)
    {
        if (!CanUndo())
            return false;
        Change(steps_[--done_], swap);
        return true;
    }
    template <class Fn>
    bool Redo(Fn&& swap)
    {
        if (!CanRedo())
            return false;
        Change(steps_[done_++], swap);
        return true;
    }
    // Drops the oldest steps, then the farthest redoable ones, while more
    // than budget bytes are held; never the steps next to the current place.
    void Trim(std::size_t budget);
    void Clear();

private:
    static std::size_t BytesOf(const Step& step);
    bool Join(const Step& step);
    template <class Fn>
    void Change(Step& step, Fn& swap)
    {
        bytes_ -= BytesOf(step);
        swap(step);
        bytes_ += BytesOf(step);
    }

    std::deque<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are in the text
    std::uint64_t firstPlace_ = 0;  // the place before the first step kept
    std::uint64_t nextPlace_ = 1;
    std::size_t bytes_ = 0;
};

}  // namespace orvinel
