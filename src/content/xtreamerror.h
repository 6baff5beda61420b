#pragma once

#include <QHashFunctions>
#include <utility>
#include <variant>

// Why a request to an IPTV server, or a sign-in, did not succeed. The login
// screens turn the case into a text; the sign-in flow branches on it.
enum class XtreamError {
    badLogin,  // credentials refused, account unusable, HTTP 401/403
    expired,   // the account's status or expiry date says it has expired
    network,   // unreachable, time-out, HTTP 5xx, an answer that does not read
    noServers, // nothing to try
};

inline size_t qHash(XtreamError e, size_t seed = 0) noexcept
{
    return ::qHash(int(e), seed);
}

// A value or the XtreamError that stands in its place.
template <typename T>
class XtreamResult
{
public:
    XtreamResult() : m_v(XtreamError::network) {}
    XtreamResult(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    XtreamResult(XtreamError error) : m_v(std::in_place_index<1>, error) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_v); }
    T &value() & { return std::get<0>(m_v); }
    T &&value() && { return std::get<0>(std::move(m_v)); }
    const T *operator->() const { return &std::get<0>(m_v); }
    const T &operator*() const & { return std::get<0>(m_v); }

    // The error; only meaningful when !ok().
    XtreamError error() const { return ok() ? XtreamError::network : std::get<1>(m_v); }

private:
    std::variant<T, XtreamError> m_v;
};
