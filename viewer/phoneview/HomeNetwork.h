#pragma once

// Which addresses belong to a home network: the private IPv4 ranges,
// link-local IPv4 and IPv6, IPv6 unique local addresses, and loopback.
// The phone server listens only on these and answers only peers from them.

#include <QHostAddress>
#include <QList>

namespace HomeNetwork {

bool isHomeAddress(const QHostAddress &address);

// This machine's own home addresses, loopback first (IPv4, then IPv6 when
// the machine has it), then the others as the interfaces list them.
QList<QHostAddress> ownHomeAddresses();

// The address a phone should open: the first private IPv4 address, else
// any other home address that is not loopback, else loopback.
QHostAddress addressForPhones(const QList<QHostAddress> &listening);

} // namespace HomeNetwork
