#pragma once

namespace vorlane::cli {

// The exit statuses of the vorlane command; for many boards, the highest of any board.
enum ExitStatus : int
{
    Success = 0,
    BadUsage = 2,        // bad usage, bad value or bad file
    BoardNotFound = 3,   // no such board, or two boards report the same IP
    CheckFailed = 4,     // a check failed, the echo check included
    NoConfirmation = 5,  // the board did not confirm
    TransferFailed = 6,  // a transfer failed
    PortBusy = 7,        // local UDP port 5001 is taken
    JournalUnusable = 8, // the journal of changes cannot be opened or read
    NotConforming = 9,   // audit: a board differs, is missing or is not expected
};

} // namespace vorlane::cli
