#include "host/mesh/modeling.h"

#include <mutex>
#include <unordered_map>

namespace
{

struct CommandTable
{
    std::mutex mutex;
    std::unordered_map<Int32, ModelingCommandHandler> handlers;
};

CommandTable& Commands()
{
    static CommandTable* table = new CommandTable; // outlives every caller
    return *table;
}

ModelingCommandHandler FindHandler(Int32 command)
{
    CommandTable& table = Commands();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.handlers.find(command);
    return it == table.handlers.end() ? nullptr : it->second;
}

} // namespace

Bool SendModelingCommand(Int32 command, ModelingCommandData& data)
{
    const ModelingCommandHandler handler = FindHandler(command);
    if (!handler || !data.op)
        return false;
    return handler(data);
}

void HostRegisterModelingCommand(Int32 id, ModelingCommandHandler handler)
{
    CommandTable& table = Commands();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (handler)
        table.handlers[id] = handler;
    else
        table.handlers.erase(id);
}
