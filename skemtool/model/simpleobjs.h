#pragma once
// Domains, generators, exceptions, external functions and user collations.

#include "fields.h"

namespace skem::model {

class TDmnData : public TDbObj
{
public:
    TDmnData() : TDbObj(KindDomain), Body(std::make_unique<TFldData>()) { ImageIndex = 0; }
    // Type and attributes, without a name; its own Description is the body's.
    std::unique_ptr<TFldData> Body;

    QString GetCreateText() const override;
    // The CREATE DOMAIN text under another name (the temporary domain of a change).
    QString createTextAs(const QString &name) const;
};

class TGnrData : public TDbObj
{
public:
    TGnrData() : TDbObj(KindGenerator) { ImageIndex = 3; }
    QString GetCreateText() const override;
    QString GetDropText() const override;
};

class TExcData : public TDbObj
{
public:
    TExcData() : TDbObj(KindException) { ImageIndex = 7; }
    QString Message; // plain text, single quotes not doubled
    QString GetCreateText() const override;
    QString GetAlterText() const override;
};

class TUdfData : public TDbObj
{
public:
    TUdfData()
        : TDbObj(KindFunction), Arguments(TObjList<TFldData>::Unsorted), Result(std::make_unique<TFldData>())
    {
        ImageIndex = 6;
    }
    TObjList<TFldData> Arguments; // without names, in argument order
    std::unique_ptr<TFldData> Result; // ParameterNumber set for "RETURNS PARAMETER n"
    QString EntryPoint;
    QString ModuleName;
    bool FreeIt = false;

    TFldData *addArgument(std::unique_ptr<TFldData> argument);
    QString GetCreateText() const override;
};

// A collation of the database's own, made FROM a collation of its character set.
class TColData : public TDbObj
{
public:
    TColData() : TDbObj(KindCollation) { ImageIndex = 0; }
    enum Attribute : int { PadSpace = 1, CaseInsensitive = 2, AccentInsensitive = 4 };
    QString CharSet;
    QString BaseCollation;
    int Attributes = 0;
    // "NAME=VALUE;..." without COLL-VERSION, which the server sets by its own library.
    QString SpecificAttributes;

    static QString withoutVersion(const QString &specificAttributes);
    QString GetCreateText() const override;
    QString GetDropText() const override;
};

} // namespace skem::model
