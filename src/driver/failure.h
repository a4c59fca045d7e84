// A failure as a value: what the source reader, a decoder or the target
// writer gives back instead of ending the run. Only a run mode turns it into
// its message, its line for standard error and its exit code.
#pragma once

#include <cstdint>
#include <string>

struct SourceFormat;
struct TargetFormat;

enum class FailureKind : uint8_t {
    NONE,
    // The source: not opened (the file layer's last error number tells why),
    // no buffer for it, longer than its kind takes, not of its kind, or a
    // picture too large to decode; the screen of a terminal that cannot be read.
    NOT_OPENED,
    NO_BUFFER,
    TOO_LARGE,
    NOT_A_DISPLAY_FILE,
    DISPLAY_TOO_LONG,
    BROKEN_ART,
    SCREEN_UNKNOWN,
    // A pack, or a member of it, that cannot be read (or is refused).
    PACK_UNREAD,
    // The source is an image, a sound or a video, an archive, a document or
    // a program by its first bytes, which no kind reads (a refusal).
    FOREIGN_SOURCE,
    // The target: not created, not written whole, standard output lost.
    NOT_CREATED,
    NOT_WRITTEN,
    OUTPUT_LOST,
    // The names alone refuse the conversion: a forbidden name, a target that
    // is its source.
    FORBIDDEN_NAME,
    TARGET_IS_SOURCE,
};

struct Failure {
    FailureKind kind = FailureKind::NONE;
    std::string name;   // the name it concerns (as the run holds it) for its line
    std::string reason; // why, for standard error
    // The source's or the target's form, where it is known.
    const SourceFormat* source_format = nullptr;
    const TargetFormat* target_format = nullptr;
    int16_t error_number = 0; // NOT_OPENED: the file layer's last error number
    bool refused = false;     // a refusal ("refused: ..."), not a failure

    explicit operator bool() const { return kind != FailureKind::NONE; }
};

// Whether a reason is a refusal ("refused: ..."), not a failure.
inline bool is_refusal(const std::string& reason) {
    return reason.rfind("refused", 0) == 0;
}

// A failure of a kind, concerning a name, for a reason (a refusal when the
// reason says so).
inline Failure make_failure(FailureKind kind, const std::string& name, const std::string& reason) {
    Failure failure;
    failure.kind = kind;
    failure.name = name;
    failure.reason = reason;
    failure.refused = is_refusal(reason);
    return failure;
}
