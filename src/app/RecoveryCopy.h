#pragma once

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvinel {

// A copy of the code view's unsaved bytes, kept beside the program so that a
// closed window, a killed process or a failed machine loses no work. Its
// file holds a header of text lines, an empty line, and the code's bytes as
// they are:
//
//   Orvinel unsaved code 1
//   Written: 2026-12-15T16:10:00+01:00
//   Dump: /home/me/ships/ship.atg
//   Proposed: ship.c
//   Length: 12500000
//   CRC-32: 1a2b3c4d
//
// The length and checksum tell a copy cut short or changed from a whole one.
// Names are written with every control byte and '%' as %XX, so that a
// line break in a name cannot end its line.
//
// Edits may follow the code, each appended after a pause in place of a whole
// new copy of a large code:
//
//   Edit: 2026-12-15T16:12:00+01:00 1048576 12 40 89abcdef
//   <the 40 bytes>
//
// An edit puts its bytes in place of the 12 bytes at 1048576 of the code
// above the edits (not of the code the edits before it made), and gives the
// time it was written; its CRC-32 covers its numbers and its bytes (not its
// time, which orders copies and is shown with them). The
// copy's code is that of its last edit. An edit cut short or failing its
// checksum ends the edits read: the copy is then EditCut, and its code that
// of the whole edit before.

// What is recorded with the code.
struct RecoveryRecord {
    QDateTime written;
    std::string dumpName;      // the dump the code was made from; empty when none
    std::string proposedName;  // the name the save dialog proposes; empty when none
};

// The header of a copy of code, its line breaks included.
std::string RecoveryCopyHeader(const RecoveryRecord& record, std::string_view code);

// A copy as read back. One too large for the code view is known by its
// header alone (its code unread when the file is past the limit, else read
// and dropped).
struct RecoveryCopy {
    enum class State { Whole, Cut, Damaged, TooLarge, EditCut };

    RecoveryRecord record;
    std::string code;
    std::size_t recordedLength = 0;  // the length the header gives
    State state = State::Whole;
    std::uint64_t fileBytes = 0;  // the file's size, for a copy too large
};

// The header alone, from the copy's first bytes, and where its code begins.
struct RecoveryHeader {
    RecoveryRecord record;
    std::size_t recordedLength = 0;
    std::uint32_t recordedChecksum = 0;
    std::size_t codeStart = 0;
};
// The bytes that a header may take at most: names of any length the system
// allows fit.
inline constexpr std::size_t kRecoveryHeaderLimit = 64 * 1024;
// The bytes that the edits after a copy's code take at most, all together:
// past them a whole new copy is written.
inline constexpr std::size_t kRecoveryEditsLimit = 8 << 20;
std::optional<RecoveryHeader> ParseRecoveryHeader(std::string_view bytes);

// When the copy in the file was last written: the time of its last edit
// whose line reads, else its header's. Only the edits' lines are read.
QDateTime RecoveryCopyWritten(const std::string& fileName, const RecoveryHeader& header);

// The copy in the file's bytes; nothing when they do not begin with a
// readable header. A copy whose code is shorter than recorded is Cut, one
// whose code fails the checksum or is followed by bytes that are no edit
// Damaged, one whose last edit is cut short EditCut.
std::optional<RecoveryCopy> ParseRecoveryCopy(std::string bytes);

// The copy in the file, read up to what a view of capacity bytes takes, its
// header and its edits: a larger file is TooLarge, its header read and
// nothing more.
// Nothing when the file cannot be read or holds no readable header.
std::optional<RecoveryCopy> ReadRecoveryCopy(const std::string& fileName, std::size_t capacity);

// The bytes of an edit that puts inserted in place of removed bytes at
// position of a copy's code.
std::string RecoveryEdit(const QDateTime& written, std::size_t position, std::size_t removed,
                         std::string_view inserted);

// Appends the edit to the copy's file, which must be fileBytes long (else
// it is no longer the copy the edit was made for); an append that fails part
// way is cut back. False with the reason on failure.
bool AppendRecoveryEdit(const std::string& fileName, std::uint64_t fileBytes, std::string_view edit,
                        std::string* reason);

// The CRC-32 of the bytes, as the header records it.
std::uint32_t RecoveryChecksum(std::string_view bytes);

// Writes the copy's file, header and code, all or nothing: a failure leaves
// the file as it was. False with the system's reason on failure.
bool WriteRecoveryCopy(const std::string& fileName, const RecoveryRecord& record, std::string_view code,
                       std::string* reason);

// What is wrong with a copy that is not whole ("incomplete: only 10 of 20
// bytes were kept"); empty for a whole one.
std::string RecoveryCopyFault(const RecoveryCopy& copy);

// The line that offers the copy back, with a note when it is not whole:
// "Code not saved when Orvinel last ended: ship.c (from ship.atg, 15 Dec 2026 16:10)".
std::string RecoveryOfferText(const RecoveryCopy& copy);

// The name a copy's code is known by in the log and in titles: the proposed
// name, or "unnamed code".
std::string RecoveredCodeName(const RecoveryRecord& record);

}  // namespace orvinel
