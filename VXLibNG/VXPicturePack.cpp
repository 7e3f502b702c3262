#include "VXLibNG/VXPicturePack.h"

#include "VXLibNG/VXPicture16.h"

bool VXPicturePack::Open(const std::string& name)
{
    Close();
    return m_file.Open(name, VXFILE_READ) == VXFILE_OK;
}

bool VXPicturePack::Create(const std::string& name)
{
    Close();
    return m_file.Open(name, VXFILE_WRITE) == VXFILE_OK;
}

void VXPicturePack::Close()
{
    if (m_file.IsOpen())
        m_file.Close();
    m_broken = false;
}

bool VXPicturePack::HasMore() const
{
    return m_file.IsOpen() && !m_broken && m_file.GetPosition() < m_file.GetSize();
}

bool VXPicturePack::ReadNext(VXPicture16& picture)
{
    if (!HasMore())
        return false;
    if (!picture.Read(&m_file) || !picture.HasData())
    {
        m_broken = true;
        return false;
    }
    return true;
}

bool VXPicturePack::Append(VXPicture16& picture)
{
    return m_file.IsOpen() && !m_file.IsReading() && picture.Write(&m_file);
}
