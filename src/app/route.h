/*
 * Describes the screen to show as a plain value: a kind, plus data that some kinds use. The static
 * builders make the values and operator== compares them; a second record holds the content of a
 * dialog.
 */
#pragma once

#include "playerengine.h"
#include "savedaccount.h"
#include "section.h"

// The screen to show.
struct Route
{
    enum class Kind { Login, Entering, Section, Intro, Accounts, Home };

    // intro() relies on this default, as it returns an untouched Route.
    Kind kind = Kind::Intro;
    bool fromAccounts = false; // Login: the form was opened from the accounts screen
    SavedAccount account;      // Entering
    ::Section section = ::Section::Live; // Section

    static Route login(bool fromAccounts) { Route r; r.kind = Kind::Login; r.fromAccounts = fromAccounts; return r; }
    static Route entering(const SavedAccount &a) { Route r; r.kind = Kind::Entering; r.account = a; return r; }
    static Route inSection(::Section s) { Route r; r.kind = Kind::Section; r.section = s; return r; }
    static Route intro() { return Route{}; }
    static Route accounts() { Route r; r.kind = Kind::Accounts; return r; }
    static Route home() { Route r; r.kind = Kind::Home; return r; }

    // "login", "entering", "section", "intro", "accounts", "home".
    QString name() const;

    // Compares just the field that goes with the kind, so two Home routes are equal even if their
    // sections differ. A new kind that carries data needs its own case, or the default would call
    // its routes equal.
    bool operator==(const Route &o) const
    {
        if (kind != o.kind)
            return false;
        switch (kind) {
        case Kind::Login: return fromAccounts == o.fromAccounts;
        case Kind::Entering: return account == o.account;
        case Kind::Section: return section == o.section;
        default: return true;
        }
    }
};

// The content of the expired-account dialog.
struct ExpiredInfo
{
    QString user;
    QString plan;
    std::optional<QDateTime> exp;
    // Compares member by member; two absent dates are equal, and an absent date differs from a set
    // one.
    bool operator==(const ExpiredInfo &) const = default;
};
