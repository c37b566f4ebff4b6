// Port I/O on Linux through ppdev (/dev/parportN). No root is needed, only membership
// of the group that owns the device nodes (lp on Debian). The station addresses the
// port by the base I/O address the operator typed, so each address is matched to the
// parport whose base it is, read from /proc/sys/dev/parport/parportN/base-addr.
#include "PortIo.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMaxParports = 8;

struct Parport {
    int number = -1;
    unsigned base = 0;
    int fd = -1;  // opened and claimed on first use
};

class PpdevPortIo final : public PortIo {
public:
    ~PpdevPortIo() override { CloseDriver(); }

    void OpenDriver() override
    {
        CloseDriver();
        for (int n = 0; n < kMaxParports; ++n) {
            const std::string node = "/dev/parport" + std::to_string(n);
            const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            ::close(fd);
            Parport p;
            p.number = n;
            p.base = ReadBase(n);
            ports_.push_back(p);
        }
        active_ = !ports_.empty();
    }

    bool ActiveHW() const override { return active_; }

    void CloseDriver() override
    {
        for (Parport& p : ports_) {
            if (p.fd >= 0) {
                ::ioctl(p.fd, PPRELEASE);
                ::close(p.fd);
            }
        }
        ports_.clear();
        active_ = false;
    }

    bool PortPresent(std::uint16_t base) const override
    {
        for (const Parport& p : ports_)
            if (p.base != 0 && p.base == base)
                return true;
        return false;
    }

    std::uint8_t GetPortByte(std::uint16_t port) override
    {
        unsigned offset = 0;
        const int fd = Claim(port, offset);
        unsigned char value = 0xFF;
        if (fd < 0)
            return value;
        static constexpr unsigned long kRead[] = {PPRDATA, PPRSTATUS, PPRCONTROL};
        if (::ioctl(fd, kRead[offset], &value) != 0)
            value = 0xFF;
        return value;
    }

    void SetPortByte(std::uint16_t port, std::uint8_t value) override
    {
        unsigned offset = 0;
        const int fd = Claim(port, offset);
        if (fd < 0)
            return;
        unsigned char byte = value;
        if (offset == 0) {
            ::ioctl(fd, PPWDATA, &byte);
        } else if (offset == 2) {
            // ppdev writes the four control lines; bit 5 (data direction) has its own call.
            int reverse = (value & 0x20) ? 1 : 0;
            ::ioctl(fd, PPDATADIR, &reverse);
            ::ioctl(fd, PPWCONTROL, &byte);
        }
        // The status register is read-only: writes to it go nowhere, as on the hardware.
    }

private:
    static unsigned ReadBase(int n)
    {
        std::ifstream in("/proc/sys/dev/parport/parport" + std::to_string(n) + "/base-addr");
        unsigned base = 0;
        if (!(in >> base))
            return 0;
        return base;
    }

    int Claim(std::uint16_t port, unsigned& offset)
    {
        for (Parport& p : ports_) {
            if (p.base == 0 || port < p.base || port > p.base + 2)
                continue;
            offset = port - p.base;
            if (p.fd < 0) {
                const std::string node = "/dev/parport" + std::to_string(p.number);
                const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
                if (fd < 0)
                    return -1;
                if (::ioctl(fd, PPCLAIM) != 0) {
                    ::close(fd);
                    return -1;
                }
                p.fd = fd;
            }
            return p.fd;
        }
        return -1;
    }

    std::vector<Parport> ports_;
    bool active_ = false;
};

}  // namespace

std::unique_ptr<PortIo> MakePpdevPortIo()
{
    return std::make_unique<PpdevPortIo>();
}

std::unique_ptr<PortIo> MakeStationPortIo()
{
    return MakePpdevPortIo();
}
