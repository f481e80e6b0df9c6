/*
 * Names the control of each settings address box.
 */
#include "AddressBox.h"

namespace vorlane {

QStringView addressBoxName(AddressBox box)
{
    switch (box) {
    case AddressBox::IP:
        return u"txtIP";
    case AddressBox::Subnet:
        return u"txtSubnet";
    case AddressBox::Gateway:
        return u"txtGW";
    case AddressBox::ServerIP:
        return u"txtServerIP";
    case AddressBox::DnsServerIP:
        return u"txt_DNS_ServerIP";
    }
    // A value outside the enum falls past the switch and gets an empty view.
    return {};
}

} // namespace vorlane
