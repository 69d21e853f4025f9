#pragma once
// Libraries that only some paths need (the internet transport, raw printing) are
// opened on first use instead of at start-up: each one linked into the program
// is mapped and relocated on every start, before the login window can show.
//
// A library is opened by its versioned soname, so the one the headers were
// compiled against is the one loaded; it stays loaded for the process's life.
// Each library's table of functions (Curl.h, Cups.h) is filled once, thread-safe,
// and is either complete or absent with the user's reason.

#include <QString>

namespace QvOnDemand {

class Library {
public:
    // `package` is the Debian package that ships the soname; `use` says in the
    // user's words what the library is for ("conectarse por internet").
    Library(const char *soname, const char *package, const char *use);
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // Resolves `name` into `slot` (nullptr when the library or the symbol is missing).
    template <typename F>
    void bind(F &slot, const char *name)
    {
        slot = reinterpret_cast<F>(symbol(name));
    }

    // Empty when the library and every bound symbol were found; else what to tell the user.
    QString error() const;

private:
    void *symbol(const char *name);

    void *m_handle = nullptr;
    const char *m_soname;
    const char *m_package;
    const char *m_use;
    QString m_error;
};

// A library's table of functions, or why it is absent.
template <typename Api>
struct Loaded {
    Api api{};
    QString error;

    const Api *get(QString *why) const
    {
        if (error.isEmpty())
            return &api;
        if (why)
            *why = error;
        return nullptr;
    }
};

} // namespace QvOnDemand
