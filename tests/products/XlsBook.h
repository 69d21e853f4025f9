#pragma once
// Binary .xls workbooks made by the tests themselves: an OLE compound file of
// 512-byte sectors holding one "Workbook" stream of BIFF8 records. Every sheet
// of the list points at the same sheet records, so that a workbook of tens of
// thousands of sheets stays a small file.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <vector>

namespace qvtest {

inline void putLE16(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
inline void putLE32(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }
inline QByteArray le16(quint16 v) { QByteArray b(2, '\0'); putLE16(b, 0, v); return b; }
inline QByteArray le32(quint32 v) { QByteArray b(4, '\0'); putLE32(b, 0, v); return b; }

inline QByteArray biffRecord(quint16 type, const QByteArray &data)
{
    return le16(type) + le16(quint16(data.size())) + data;
}

// BIFF8 beginning of a substream: 0x0005 the workbook globals, 0x0010 a sheet.
inline QByteArray biffBof(quint16 kind)
{
    return biffRecord(0x0809, le16(0x0600) + le16(kind) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(6));
}

// The sheet's extent as its DIMENSION record claims it.
inline QByteArray biffDimension(quint32 rows, quint16 columns)
{
    return biffRecord(0x0200, le32(0) + le32(rows) + le16(0) + le16(columns) + le16(0));
}

inline QByteArray biffNumber(quint16 row, quint16 column, double value)
{
    QByteArray v(8, '\0');
    qToLittleEndian(value, v.data());
    return biffRecord(0x0203, le16(row) + le16(column) + le16(0) + v);
}

// The compound file around one stream (padded past the mini-stream cutoff by the caller).
inline QByteArray compoundFile(const QByteArray &stream)
{
    constexpr quint32 End = 0xFFFFFFFE, Free = 0xFFFFFFFF, FatSect = 0xFFFFFFFD, NoStream = 0xFFFFFFFF;
    const quint32 streamSectors = quint32((stream.size() + 511) / 512);
    quint32 fatSectors = 1;
    while ((streamSectors + 1 + fatSectors + 127) / 128 > fatSectors)
        ++fatSectors;
    Q_ASSERT(fatSectors <= 109);
    const quint32 dirSector = streamSectors;
    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
    putLE16(header, 24, 0x003E);
    putLE16(header, 26, 0x0003);
    putLE16(header, 28, 0xFFFE);
    putLE16(header, 30, 9);
    putLE16(header, 32, 6);
    putLE32(header, 44, fatSectors);
    putLE32(header, 48, dirSector);
    putLE32(header, 56, 4096);
    putLE32(header, 60, End);
    putLE32(header, 68, End);
    for (quint32 i = 0; i < 109; ++i)
        putLE32(header, int(76 + 4 * i), i < fatSectors ? dirSector + 1 + i : Free);

    QByteArray body = stream;
    body.append(QByteArray(int(streamSectors * 512) - stream.size(), '\0'));
    QByteArray dir(512, '\0');
    const auto entry = [&dir](int i, const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        const int at = i * 128;
        for (int k = 0; k < name.size(); ++k)
            putLE16(dir, at + 2 * k, name.at(k).unicode());
        putLE16(dir, at + 64, quint16(name.isEmpty() ? 0 : 2 * (name.size() + 1)));
        dir[at + 66] = char(type);
        dir[at + 67] = 1;
        putLE32(dir, at + 68, NoStream);
        putLE32(dir, at + 72, NoStream);
        putLE32(dir, at + 76, child);
        putLE32(dir, at + 116, start);
        putLE32(dir, at + 120, size);
    };
    entry(0, QStringLiteral("Root Entry"), 5, 1, End, 0);
    entry(1, QStringLiteral("Workbook"), 2, NoStream, 0, quint32(stream.size()));
    entry(2, QString(), 0, NoStream, 0, 0);
    entry(3, QString(), 0, NoStream, 0, 0);
    body += dir;
    QByteArray fat(int(fatSectors * 512), '\0');
    for (quint32 i = 0; i < fatSectors * 128; ++i) {
        quint32 v = Free;
        if (i < streamSectors)
            v = i + 1 == streamSectors ? End : i + 1;
        else if (i == dirSector)
            v = End;
        else if (i > dirSector && i <= dirSector + fatSectors)
            v = FatSect;
        putLE32(fat, int(4 * i), v);
    }
    return header + body + fat;
}

// A workbook whose sheets `names` all hold `sheetRecords` (DIMENSION and cells);
// `globalRecords` go among the workbook's own records.
inline QByteArray xlsWorkbook(const std::vector<QString> &names, const QByteArray &sheetRecords,
                              const QByteArray &globalRecords = {})
{
    QByteArray sheets;
    for (const QString &name : names) {
        const QByteArray latin = name.toLatin1();
        sheets += biffRecord(0x0085, le32(0) + QByteArray(2, '\0') + char(latin.size()) + '\0' + latin);
    }
    // Filler the readers skip, so that the stream is not kept in the mini stream.
    QByteArray globals = biffBof(0x0005) + biffRecord(0x0042, le16(1200)) + globalRecords;
    const QByteArray end = biffRecord(0x000A, {});
    int size = globals.size() + sheets.size() + end.size();
    while (size < 4096) {
        const int n = qMin(4096 - size + 4, 8000);
        globals += biffRecord(0x005C, QByteArray(qMax(n - 4, 0), ' '));
        size = globals.size() + sheets.size() + end.size();
    }
    const quint32 sheetAt = quint32(size);
    // Each BOUNDSHEET starts with the offset of its sheet's BOF.
    for (qsizetype at = 0; at < sheets.size();) {
        const quint16 length = qFromLittleEndian<quint16>(sheets.constData() + at + 2);
        putLE32(sheets, int(at + 4), sheetAt);
        at += 4 + length;
    }
    const QByteArray sheet = biffBof(0x0010) + sheetRecords + end;
    return compoundFile(globals + sheets + end + sheet);
}

} // namespace qvtest
