/*
 * Decides whether addresses belong to a home network and picks which of this machine's addresses
 * to use. isHomeAddress unwraps IPv4-mapped IPv6 addresses, then accepts loopback, link-local and
 * the private ranges that isPrivateRange tests. ownHomeAddresses gathers such addresses from
 * interfaces that are up, with loopback first. addressForPhones chooses from a listening list and
 * prefers a private IPv4 address.
 */
#include "HomeNetwork.h"

#include <QNetworkInterface>

namespace HomeNetwork {

namespace {

bool isPrivateRange(const QHostAddress &address)
{
    // The ranges are parsed once, on the first call; fc00::/7 covers IPv6 unique local addresses.
    static const QList<QPair<QHostAddress, int>> ranges = {
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("fc00::/7")), // unique local
    };
    for (const auto &range : ranges) {
        if (address.isInSubnet(range))
            return true;
    }
    return false;
}

} // namespace

bool isHomeAddress(const QHostAddress &given)
{
    bool mapped = false;
    const quint32 v4 = given.toIPv4Address(&mapped);
    if (mapped) {
        const QHostAddress address(v4);
        return address.isLoopback() || isPrivateRange(address) || address.isLinkLocal();
    }
    // Anything that is neither IPv4 nor IPv6, such as a null address, is refused.
    if (given.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    return given.isLoopback() || given.isLinkLocal() || isPrivateRange(given);
}

QList<QHostAddress> ownHomeAddresses()
{
    // IPv4 loopback always comes first, even when no interface lists it; IPv6 loopback is added
    // only when an interface that is up has it.
    QList<QHostAddress> found{QHostAddress(QHostAddress::LocalHost)};
    QList<QHostAddress> others;
    bool hasIpv6Loopback = false;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!(interface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address == QHostAddress(QHostAddress::LocalHostIPv6))
                hasIpv6Loopback = true;
            else if (!address.isLoopback() && isHomeAddress(address))
                others << address;
        }
    }
    if (hasIpv6Loopback)
        found << QHostAddress(QHostAddress::LocalHostIPv6);
    return found + others;
}

QHostAddress addressForPhones(const QList<QHostAddress> &listening)
{
    for (const QHostAddress &address : listening) {
        // The first pass takes only a private IPv4 address; link-local and IPv6 addresses are
        // picked only in the second pass.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && isPrivateRange(address))
            return address;
    }
    for (const QHostAddress &address : listening) {
        if (!address.isLoopback())
            return address;
    }
    // An empty list yields IPv4 loopback.
    return listening.value(0, QHostAddress(QHostAddress::LocalHost));
}

} // namespace HomeNetwork
