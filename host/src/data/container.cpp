#include "host/data/container.h"

#include "host/scene/atom.h"
#include "host/scene/object.h"

#include <algorithm>

const GeData* BaseContainer::GetDataPointer(Int32 id) const
{
    for (const auto& [key, value] : entries_)
        if (key == id)
            return &value;
    return nullptr;
}

GeData* BaseContainer::GetDataPointerW(Int32 id)
{
    for (auto& [key, value] : entries_)
        if (key == id)
            return &value;
    return nullptr;
}

GeData BaseContainer::GetData(Int32 id) const
{
    const GeData* d = GetDataPointer(id);
    return d ? *d : GeData();
}

Int32 BaseContainer::GetInt32(Int32 id, Int32 def) const
{
    const GeData* d = GetDataPointer(id);
    return d && (d->GetType() == DA_LONG || d->GetType() == DA_REAL) ? d->GetInt32() : def;
}

bool BaseContainer::GetBool(Int32 id, bool def) const
{
    const GeData* d = GetDataPointer(id);
    return d && (d->GetType() == DA_LONG || d->GetType() == DA_REAL) ? d->GetInt32() != 0 : def;
}

Float BaseContainer::GetFloat(Int32 id, Float def) const
{
    const GeData* d = GetDataPointer(id);
    return d && (d->GetType() == DA_LONG || d->GetType() == DA_REAL) ? d->GetFloat() : def;
}

Vector BaseContainer::GetVector(Int32 id, const Vector& def) const
{
    const GeData* d = GetDataPointer(id);
    return d && d->GetType() == DA_VECTOR ? d->GetVector() : def;
}

Matrix BaseContainer::GetMatrix(Int32 id, const Matrix& def) const
{
    const GeData* d = GetDataPointer(id);
    return d && d->GetType() == DA_MATRIX ? d->GetMatrix() : def;
}

String BaseContainer::GetString(Int32 id, const String& def) const
{
    const GeData* d = GetDataPointer(id);
    return d && d->GetType() == DA_STRING ? d->GetString() : def;
}

BaseContainer BaseContainer::GetContainer(Int32 id) const
{
    const GeData* d = GetDataPointer(id);
    return d && d->GetContainer() ? *d->GetContainer() : BaseContainer();
}

BaseObject* BaseContainer::GetObjectLink(Int32 id, const BaseDocument* doc) const
{
    const GeData* d = GetDataPointer(id);
    if (!doc || !d || !d->GetBaseLink())
        return nullptr;
    return dynamic_cast<BaseObject*>(d->GetBaseLink()->GetLink(doc));
}

void BaseContainer::SetLink(Int32 id, BaseList2D* target)
{
    BaseLink link;
    link.SetLink(target);
    SetData(id, GeData(link));
}

void BaseContainer::SetData(Int32 id, const GeData& v)
{
    if (GeData* d = GetDataPointerW(id))
        *d = v;
    else
        entries_.emplace_back(id, v);
}

void BaseContainer::SetData(Int32 id, GeData&& v)
{
    if (GeData* d = GetDataPointerW(id))
        *d = std::move(v);
    else
        entries_.emplace_back(id, std::move(v));
}

bool BaseContainer::RemoveData(Int32 id)
{
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [id](const auto& entry) { return entry.first == id; });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    return true;
}

void BaseContainer::ClampFloat(Int32 id, Float min, Float max)
{
    Float v = GetFloat(id, 0.0);
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    SetFloat(id, v);
}

void BaseContainer::MergeContainer(const BaseContainer& other)
{
    for (const auto& [key, value] : other.entries_)
        SetData(key, value);
}
