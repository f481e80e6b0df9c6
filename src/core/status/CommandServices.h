#pragma once

#include "EchoService.h"
#include "Pacer.h"
#include "Prompts.h"
#include "StatusDisplay.h"

namespace vorlane {

// Everything a board command (write, firmware upload) needs from the front end that runs
// it, by concern: what it asks the user, the echo, how it waits between steps, and the
// status display. Each part may come from a different object; the commands decide, the
// services only show, ask and wait.
struct CommandServices
{
    Prompts &prompts;
    EchoService &echo;
    Pacer &pacer;
    StatusDisplay &display;
};

} // namespace vorlane
