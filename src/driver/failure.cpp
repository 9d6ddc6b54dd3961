// SPDX-FileCopyrightText: 2026-2027 the PIXSHIFT developers
// SPDX-License-Identifier: MIT

// The library's outcomes worded as the command line reports them.
#include "driver/failure.h"

namespace {

const char* cant_write(PicturePart part) {
    switch (part) {
    case PicturePart::Header: return CANT_WRITE_HEADER;
    case PicturePart::Lines: return CANT_WRITE_IMAGE_DATA;
    case PicturePart::Trailer: break;
    }
    return CANT_WRITE_TRAILER;
}

}  // namespace

Failure failure_of(const Outcome& outcome) {
    const Status number = outcome.number;
    switch (outcome.kind) {
    case OutcomeKind::Ok: return {};
    case OutcomeKind::NotAPicture: return SKIPPED_SILENTLY;
    case OutcomeKind::Damaged: return fatal(number, CANT_READ_HEADER, ShownName::Input);
    case OutcomeKind::ReadError:
        if (outcome.part == PicturePart::Header) return skipped(number, CANT_READ, ShownName::Input);
        return fatal(number, CANT_READ_IMAGE_DATA, ShownName::Input);
    case OutcomeKind::SeekError: return skipped(number, CANT_SEEK, ShownName::Input);
    case OutcomeKind::WriteError: return fatal(number, cant_write(outcome.part), ShownName::Output);
    case OutcomeKind::NoMemory: return fatal(ERR_NO_MEMORY, NO_MEMORY, ShownName::None);
    case OutcomeKind::TooShort: break;
    }
    // The command line converts a file shorter than its header declares,
    // making up the missing lines, so it never meets this one.
    return skipped(number, CANT_READ, ShownName::Input);
}
