#include "name_index.h"

NameIndex::NameIndex(const BaseDocument& doc)
{
    Add(doc.GetFirstObject());
}

void NameIndex::Add(BaseObject* first)
{
    for (BaseObject* op = first; op; op = op->GetNext())
    {
        objects_[op->GetName().ToUtf8()].push_back(op);
        Add(op->GetDown());
    }
}

BaseObject* NameIndex::FindUnique(const std::string& name, std::string& problem) const
{
    const auto it = objects_.find(name);
    if (it == objects_.end())
    {
        problem = "no object is named \"" + name + "\"";
        return nullptr;
    }
    if (it->second.size() > 1)
    {
        problem = std::to_string(it->second.size()) + " objects are named \"" + name +
                  "\"; names that are referred to must be unique";
        return nullptr;
    }
    return it->second.front();
}
