#pragma once
// Our own declarations of the two WinRT interfaces through which Windows gives the user's
// languages: Windows.System.UserProfile.GlobalizationPreferences' statics and the string
// vector view they return. Every slot is declared, in the interfaces' documented order.

#include <inspectable.h>
#include <winstring.h>

namespace tessivo::win::abi {

// Windows.Foundation.Collections.IVectorView<String>
// {2F13C006-A03A-5F69-B090-75A43E33423E}
inline constexpr GUID kIidStringVectorView = {
    0x2F13C006, 0xA03A, 0x5F69, {0xB0, 0x90, 0x75, 0xA4, 0x3E, 0x33, 0x42, 0x3E}};

struct IStringVectorView : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, HSTRING* item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
  virtual HRESULT STDMETHODCALLTYPE IndexOf(HSTRING value, UINT32* index, boolean* found) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, HSTRING* items,
                                            UINT32* actual) = 0;
};

// Windows.System.UserProfile.IGlobalizationPreferencesStatics
// {01BF4326-ED37-4E96-B0E9-C1340D1EA158}
inline constexpr GUID kIidGlobalizationPreferencesStatics = {
    0x01BF4326, 0xED37, 0x4E96, {0xB0, 0xE9, 0xC1, 0x34, 0x0D, 0x1E, 0xA1, 0x58}};

inline constexpr wchar_t kGlobalizationPreferencesClass[] =
    L"Windows.System.UserProfile.GlobalizationPreferences";

struct IGlobalizationPreferencesStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Calendars(IStringVectorView** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Clocks(IStringVectorView** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Currencies(IStringVectorView** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Languages(IStringVectorView** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HomeGeographicRegion(HSTRING* value) = 0;
  // Windows.Globalization.DayOfWeek, a 32-bit enumeration.
  virtual HRESULT STDMETHODCALLTYPE get_WeekStartsOn(INT32* value) = 0;
};

}  // namespace tessivo::win::abi
