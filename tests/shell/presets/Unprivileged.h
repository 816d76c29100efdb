#pragma once
#include <QString>

#include <sys/types.h>
#include <vector>

// For as long as it lives, the whole test process (every thread) runs as
// the user "nobody": real, effective and file-system ids, so the kernel
// checks every file access as that user's and access() answers for him.
// Root stays the saved id, so the destructor can switch back. Only a
// process running as root can do this; otherwise it stays inactive and
// says why.
class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    bool active() const { return switched; }
    QString whyNot() const { return reason; }

private:
    std::vector<gid_t> groups;
    bool groupsSwitched = false;
    bool switched = false;
    QString reason;
};
