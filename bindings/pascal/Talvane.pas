{ Talvane.pas -- the Talvane library's C interface for Delphi and Free Pascal.

    var
      Texts: TTalvaneHandle;
    begin
      Texts := InitTalvane('texts.txt');        // nil when the file does not load
      WriteLn(TalvaneGet(Texts, 'Menu', 1, '?'));
      ReleaseTalvane(Texts);
    end;

  The three functions are declared as include/talvane.h has them: cdecl on
  every platform, the handle a pointer, texts NUL-terminated bytes.
  TalvaneGet returns a whole text however long it is.

  The library is Talvane.dll on Windows (the one of the program's size: a
  32-bit program loads only the 32-bit DLL) and libtalvane.so elsewhere;
  Free Pascal links it with -Fl<folder of libtalvane.so>.

  Linking on Linux needs libtalvane.so, the link that comes with the
  development files (libtalvane-dev, or the link beside the library in an
  installed tree). A folder that has only libtalvane.so.1 stops the link
  with "cannot find -ltalvane" and "Error while linking". Without the
  development files, make the link in a folder of the program's own and
  link against that; the program still loads libtalvane.so.1 when it runs:

    mkdir -p link && ln -sf /usr/lib/x86_64-linux-gnu/libtalvane.so.1 link/libtalvane.so
    fpc -Fu<folder of Talvane.pas> -Fllink prog.pas

  Threads: TalvaneGet and GetResourceString may run on several threads at
  once on one handle. ReleaseTalvane must not overlap any other call on the
  same handle. }
unit Talvane;

{$IFDEF FPC}
  {$MODE OBJFPC}{$H+}
{$ENDIF}

interface

type
  TTalvaneHandle = Pointer;

const
{$IFDEF MSWINDOWS}
  TalvaneLibrary = 'Talvane.dll';
{$ELSE}
  TalvaneLibrary = 'talvane';
{$ENDIF}

{ Loads a resource file whole. Returns nil when it does not load: missing,
  unreadable, not a regular file, or 4 GiB or more. }
function InitTalvane(Path: PAnsiChar): TTalvaneHandle; cdecl; external TalvaneLibrary;

{ Copies the text filed under (Section, Id), or DefaultText when there is
  none, into Buffer of Capacity bytes: at most Capacity-1 bytes and a NUL,
  so a longer text is cut. Returns 1 when the entry exists, else 0. }
function GetResourceString(Handle: TTalvaneHandle; Section: PAnsiChar; Id: Cardinal;
  Buffer: PAnsiChar; Capacity: Cardinal; DefaultText: PAnsiChar): Integer; cdecl; external TalvaneLibrary;

{ Frees a handle and its texts; nil does nothing. }
procedure ReleaseTalvane(Handle: TTalvaneHandle); cdecl; external TalvaneLibrary;

{ The whole text filed under (Section, Id) as the file holds its bytes, or
  Default when there is no such entry (or Handle is nil). A Section that
  holds a NUL raises EArgumentException: the library would read the name
  only up to it, and find another section. }
function TalvaneGet(Handle: TTalvaneHandle; const Section: AnsiString; Id: Cardinal;
  const Default: AnsiString = ''): AnsiString;

implementation

uses
  SysUtils;

const
  { The first buffer; most texts fit. A longer text comes back cut, and is
    asked for again with a buffer twice as large. }
  FirstCapacity = 256;
  { The longest string the compilers make, with room to spare. }
  LargestCapacity = $7FFFFFF0;

function TalvaneGet(Handle: TTalvaneHandle; const Section: AnsiString; Id: Cardinal;
  const Default: AnsiString): AnsiString;
var
  Capacity, Count: Cardinal;
  Text: PAnsiChar;
begin
  if Pos(#0, Section) > 0 then
    raise EArgumentException.Create('TalvaneGet: the section name holds a NUL character');
  Result := '';
  Capacity := FirstCapacity;
  while True do
  begin
    SetLength(Result, Capacity);
    Text := PAnsiChar(Result);
    if GetResourceString(Handle, PAnsiChar(Section), Id, Text, Capacity, nil) = 0 then
    begin
      Result := Default;
      Exit;
    end;
    { The copy ends at its NUL. Texts hold no NUL, so a copy short of
      Capacity-1 bytes is whole; a full one may have been cut. }
    Count := 0;
    while Text[Count] <> #0 do
      Inc(Count);
    if (Count < Capacity - 1) or (Capacity = LargestCapacity) then
    begin
      SetLength(Result, Count);
      Exit;
    end;
    if Capacity > LargestCapacity div 2 then
      Capacity := LargestCapacity
    else
      Capacity := Capacity * 2;
  end;
end;

end.
