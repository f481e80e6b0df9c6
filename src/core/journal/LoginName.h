#pragma once

#include <QString>

namespace vorlane {

// The name of the account the program runs as, asked of the system and not of the
// environment, which is the user's to change. Each system builds its own
// (LoginNamePosix.cpp, LoginNameWindows.cpp).
QString loginName();

} // namespace vorlane
