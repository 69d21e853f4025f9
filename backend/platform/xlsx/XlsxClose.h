#pragma once
// The end of a libxlsxwriter workbook: the file is written on close, so the first
// error of the cells or of the close is the one reported.

#include <QString>
#include <xlsxwriter.h>

namespace qv {

inline bool closeWorkbook(lxw_workbook *book, lxw_error rc, QString *error)
{
    const lxw_error closed = workbook_close(book);
    if (rc == LXW_NO_ERROR)
        rc = closed;
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

} // namespace qv
