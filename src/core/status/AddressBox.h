#pragma once

#include <QStringView>

namespace vorlane {

// The address boxes of the settings, as the core names them: a command that finds a bad
// address asks the front end to put the focus on its box.
enum class AddressBox
{
    IP,
    Subnet,
    Gateway,
    ServerIP,
    DnsServerIP,
};

// The name of the box's control ("txtIP"), for logs and tests.
QStringView addressBoxName(AddressBox box);

} // namespace vorlane
