// A user-client connection to the simulated adaptor over the raw transport,
// for the simulator's own tests.
#pragma once

#include <velto/iokit.h>
#include <velto/veltoMethods.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velto::test {

// The first published adaptor service, 0 when none (VELTO_REGISTRY decides
// where to look).
inline io_service_t findService()
{
    mach_port_t master = 0;
    IOMasterPort(MACH_PORT_NULL, &master);
    io_iterator_t it = 0;
    if (IOServiceGetMatchingServices(master, IOServiceMatching(kVeltoServiceClass), &it) != kIOReturnSuccess)
        return 0;
    io_service_t service = IOIteratorNext(it);
    IOObjectRelease(it);
    return service;
}

class SimClient {
public:
    SimClient()
    {
        io_service_t service = findService();
        m_openResult = service ? IOServiceOpen(service, mach_task_self(), 0, &m_connect) : kIOReturnNoDevice;
        if (service)
            IOObjectRelease(service);
    }
    ~SimClient()
    {
        if (m_connect)
            IOServiceClose(m_connect);
    }
    SimClient(const SimClient &) = delete;
    SimClient &operator=(const SimClient &) = delete;

    bool isOpen() const { return m_connect != 0; }
    kern_return_t openResult() const { return m_openResult; }
    io_connect_t handle() const { return m_connect; }

    // Scalar 0/1.
    kern_return_t get(uint32_t method, uint32_t &out)
    {
        return IOConnectMethodScalarIScalarO(m_connect, method, 0, 1, &out);
    }
    // Scalar 1/0.
    kern_return_t set(uint32_t method, uint32_t value)
    {
        return IOConnectMethodScalarIScalarO(m_connect, method, 1, 0, value);
    }
    // Scalar 0/0.
    kern_return_t call(uint32_t method) { return IOConnectMethodScalarIScalarO(m_connect, method, 0, 0); }
    // Structure out with no scalar inputs; `out` is resized to what came back.
    kern_return_t getBytes(uint32_t method, std::vector<uint8_t> &out, uint32_t capacity)
    {
        out.assign(capacity, 0xee);
        IOByteCount size = capacity;
        kern_return_t kr = IOConnectMethodScalarIStructureO(m_connect, method, 0, &size, out.data());
        out.resize(kr == kIOReturnSuccess ? size : 0);
        return kr;
    }
    // Structure in with no scalar inputs.
    kern_return_t setBytes(uint32_t method, const std::string &bytes)
    {
        return IOConnectMethodScalarIStructureI(m_connect, method, 0, IOByteCount(bytes.size()), bytes.data());
    }
    // Structure in with one scalar input.
    kern_return_t setBytes(uint32_t method, uint32_t scalar, const std::string &bytes)
    {
        return IOConnectMethodScalarIStructureI(m_connect, method, 1, IOByteCount(bytes.size()), scalar, bytes.data());
    }

    // A reading that must succeed; 0xdeadbeef when it did not.
    uint32_t value(uint32_t method)
    {
        uint32_t v = 0xdead'beef;
        return get(method, v) == kIOReturnSuccess ? v : 0xdead'beef;
    }

private:
    io_connect_t m_connect = 0;
    kern_return_t m_openResult = kIOReturnNoDevice;
};

}  // namespace velto::test
