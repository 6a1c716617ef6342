#pragma once

#include "util/TextView.h"
#include "walk/LocatorCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace orvinel {

// What the window knows of the code in the code view beyond its bytes: what
// it was made from, the name the save dialog proposes for it, and whether it
// was saved as it stands. The commands, the copies of unsaved code, the map
// and the window all read it here; whoever must hear of a change (the save
// dialog of a new name, the copies of a save) is given a hook.
class CodeDocument {
public:
    // The vertex view the code was last generated or updated from, as the
    // user knew it then, or the dump a restored copy names.
    struct Origin {
        std::string label;     // "ship.atg", "ship.atg, edited since", "text typed by hand"
        std::string dumpFile;  // empty when the text was typed by hand
        std::optional<std::size_t> locators;
        std::optional<std::uint64_t> vertexVersion;  // none for restored code
    };

    explicit CodeDocument(const TextView& codeView) : view_(codeView), savedVersion_(codeView.Version()) {}
    CodeDocument(const CodeDocument&) = delete;
    CodeDocument& operator=(const CodeDocument&) = delete;

    const std::optional<Origin>& CodeOrigin() const { return origin_; }
    void SetOrigin(Origin origin) { origin_ = std::move(origin); }

    // What is known of the code at a place of the code view's history
    // (TextView::HistoryPlace): what it was made from, and what the scan
    // found then. Remembered before and after each command that makes the
    // code; found again when Undo or Redo bring the text back there, so that
    // what the window says of the code is true of the code in the view.
    // Places reached by edits are kept apart from the commands' places, so
    // that a long spell of typing does not crowd those out.
    void RememberPlace(std::uint64_t place, const std::optional<LocatorFindings>& findings, bool reachedByEdit = false)
    {
        const auto same = [place](const Place& known) { return known.place == place; };
        std::erase_if(places_, same);
        std::erase_if(editPlaces_, same);
        std::deque<Place>& kept = reachedByEdit ? editPlaces_ : places_;
        kept.push_back({place, origin_, findings});
        if (kept.size() > kMostPlaces)
            kept.pop_front();
    }
    // Makes the origin remembered at place the code's again and gives the
    // findings remembered there; false, changing nothing, for a place not
    // remembered.
    bool RecallPlace(std::uint64_t place, std::optional<LocatorFindings>& findings)
    {
        for (const std::deque<Place>* kept : {&places_, &editPlaces_}) {
            const auto known =
                std::find_if(kept->begin(), kept->end(), [place](const Place& p) { return p.place == place; });
            if (known != kept->end()) {
                origin_ = known->origin;
                findings = known->findings;
                return true;
            }
        }
        return false;
    }

    // The name the save dialog proposes; empty before there is one.
    const std::string& ProposedName() const { return proposedName_; }
    void ProposeName(const std::string& name)
    {
        proposedName_ = name;
        if (onProposedName_)
            onProposedName_(name);
    }
    void SetOnProposedName(std::function<void(const std::string&)> hook) { onProposedName_ = std::move(hook); }

    // The code view's text was saved as it stands.
    void Saved()
    {
        savedVersion_ = view_.Version();
        if (onSaved_)
            onSaved_();
    }
    // The code view's text is now a file's as it stands, opened rather than
    // saved: nobody is told.
    void Opened() { savedVersion_ = view_.Version(); }
    // Whether the code view changed since it was last saved or opened (or
    // since it was made, before either).
    bool IsModified() const { return view_.Version() != savedVersion_; }
    void SetOnSaved(std::function<void()> hook) { onSaved_ = std::move(hook); }

private:
    struct Place {
        std::uint64_t place;
        std::optional<Origin> origin;
        std::optional<LocatorFindings> findings;
    };
    // More steps than Undo reaches back through in a long session.
    static constexpr std::size_t kMostPlaces = 64;

    const TextView& view_;
    std::optional<Origin> origin_;
    std::deque<Place> places_;
    std::deque<Place> editPlaces_;  // reached by edits
    std::string proposedName_;
    std::uint64_t savedVersion_;
    std::function<void(const std::string&)> onProposedName_;
    std::function<void()> onSaved_;
};

}  // namespace orvinel
