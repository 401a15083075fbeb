#pragma once
// The stored objects: every object of the diary derives from TField, and the
// tables and a day's contents are owning arrays of them. Load and Save read
// and write the exact byte form of the data file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/stream.h"

namespace zorvan {

class TField;

// A class reference: lets an array create new items of its item class at any
// time without knowing the class. Every stored class has one (`Class`).
struct TClass {
    const char* name;
    std::unique_ptr<TField> (*create)(const TClass* argument);
};
using TFieldClass = const TClass*;

class TField {
  public:
    static const TClass Class;
    explicit TField(TFieldClass itemClass = nullptr) : ItemClass(itemClass) {}
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // Returns a new, cleared object of the class that `cls` refers to.
    static std::unique_ptr<TField> Create(TFieldClass cls, TFieldClass argument = nullptr);

    virtual void Clear();
    virtual void Assign(const TField* source);
    // Both return false only for the invalid file (null).
    virtual bool Load(Reader* file);
    virtual bool Save(Writer* file) const;

    TFieldClass ItemClass = nullptr;
    TFieldClass ItemParam = nullptr; // argument for the items' Create; always null
    std::string Name;
};

class TCategory : public TField {
  public:
    static const TClass Class;
    using TField::TField;
    void Clear() override;
    void Assign(const TField* source) override;
    bool Load(Reader* file) override;
    bool Save(Writer* file) const override;

    std::string Comment;
    int32_t Weight = 0;
};

class TCategoryData : public TCategory {
  public:
    static const TClass Class;
    using TCategory::TCategory;
    void Clear() override;
    void Assign(const TField* source) override;
    bool Load(Reader* file) override;
    bool Save(Writer* file) const override;

    int32_t Duration = 0;
};

class TCombined : public TCategoryData {
  public:
    static const TClass Class;
    using TCategoryData::TCategoryData;
    void Clear() override;
    void Assign(const TField* source) override;
    bool Load(Reader* file) override;
    bool Save(Writer* file) const override;

    std::vector<std::string> Members;
};

class TRecord : public TField {
  public:
    static const TClass Class;
    using TField::TField;
    void Clear() override;
    void Assign(const TField* source) override;
    bool Load(Reader* file) override;
    bool Save(Writer* file) const override;

    int32_t Start = 0;
    int32_t Stop = 0;
    std::string Comment;
    int32_t Duration = 0;
    int32_t Weight = 0;
};

class TArray : public TField {
  public:
    static const TClass Class;
    explicit TArray(TFieldClass itemClass = nullptr) : TField(itemClass) {}
    ~TArray() override;
    void Clear() override;
    void Assign(const TField* source) override;
    bool Load(Reader* file) override;
    bool Save(Writer* file) const override;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TField* Get(int32_t index) const;
    // Get for callers that know the item class.
    template <class T> T* At(int32_t index) const { return static_cast<T*>(Get(index)); }
    int32_t Add();
    void Delete(int32_t index);
    void Exchange(int32_t a, int32_t b);
    void MoveUp(int32_t index) { Exchange(index, index - 1); }
    void MoveDown(int32_t index) { Exchange(index, index + 1); }
    int32_t IndexOf(const std::string& text) const;

    std::vector<std::unique_ptr<TField>> Items;

  protected:
    // The day table reports its progress while it is read or written.
    virtual bool ReportsProgress() const { return false; }
};

class TReport : public TArray {
  public:
    static const TClass Class;
    using TArray::TArray;
    void Clear() override;
    bool Load(Reader* file) override;
    bool Save(Writer* file) const override;
    void Reset();

    int32_t Duration = 0;
    float Value = 0.0f;
};

class TTimeArray : public TArray {
  public:
    static const TClass Class;
    explicit TTimeArray(TFieldClass ignored = nullptr);
    ~TTimeArray() override;
    void Clear() override;
    bool Load(Reader* file) override;
    bool Save(Writer* file) const override;

    bool Closed = false;
    // The three bytes after the flag's first one, written back as they were read.
    uint8_t ClosedRest[3] = {0, 0, 0};
    double Date = 0.0;
    std::unique_ptr<TReport> Totals;
};

class TDays : public TArray {
  public:
    static const TClass Class;
    explicit TDays(TFieldClass ignored = nullptr);
    int32_t IndexOfDate(int32_t day) const;
    double FirstDate() const;
    double LastDate() const;

  protected:
    bool ReportsProgress() const override { return true; }
};

} // namespace zorvan
