{ Tests of Talvane.pas against the native library. Prints each failure and
  exits with 1 if any:

    fpc -Mobjfpc -Fubindings/pascal -Flbuild/release/bin -FU<out> -o<out>/talvane_test bindings/pascal/tests/talvane_test.pas
    LD_LIBRARY_PATH=build/release/bin <out>/talvane_test }
program talvane_test;

{$MODE OBJFPC}{$H+}

uses
  {$IFDEF UNIX}cthreads,{$ENDIF}
  Classes, SysUtils, Talvane;

type
  TEntry = record
    Section: AnsiString;
    Id: Cardinal;
    Text: AnsiString;
  end;

const
  First = 256;
  { Around each point where the copy of a text fills its buffer exactly. }
  LongLengths: array[0..9] of Cardinal = (0, 1, First - 2, First - 1, First, First + 1,
    2 * First - 1, 2 * First, 4 * First + 3, 100000);
  { Acao and Cancao with a cedilla and a tilde, in UTF-8. }
  Acao = 'A'#$C3#$A7#$C3#$A3'o';
  Cancao = 'Can'#$C3#$A7#$C3#$A3'o';
  Threads = 8;

var
  Failures: Integer = 0;
  Folder: AnsiString;
  Found: array of TEntry;

procedure Fail(const What: AnsiString);
begin
  Inc(Failures);
  WriteLn(StdErr, 'FAIL: ', What);
end;

procedure Check(Condition: Boolean; const What: AnsiString);
begin
  if not Condition then
    Fail(What);
end;

{ A text of Length letters whose every cut shows. }
function LongText(Length: Cardinal): AnsiString;
var
  I: Integer;
begin
  SetLength(Result, Length);
  for I := 1 to Length do
    Result[I] := AnsiChar(65 + ((I - 1) * 7 + Length) mod 26);
end;

function Entry(const Section: AnsiString; Id: Cardinal; const Text: AnsiString): TEntry;
begin
  Result.Section := Section;
  Result.Id := Id;
  Result.Text := Text;
end;

function Fixture(const Name: AnsiString): AnsiString;
begin
  Result := IncludeTrailingPathDelimiter(Folder) + Name;
end;

procedure WriteBytes(const Name, Bytes: AnsiString);
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(Fixture(Name), fmCreate);
  try
    if Length(Bytes) > 0 then
      Stream.WriteBuffer(Bytes[1], Length(Bytes));
  finally
    Stream.Free;
  end;
end;

procedure WriteFixtures;
var
  Texts: AnsiString;
  Length: Cardinal;
begin
  Texts := '[Menu]'#10'1=Open'#10'2=Save as...'#10 +
    '[Messages]'#13#10'10=Are you sure? (y/n)'#13#10 +
    '[' + Acao + ']'#10'1=' + Cancao + #10 +
    '[]'#10'5=filed under the empty name'#10 +
    '[Long]'#10;
  for Length in LongLengths do
    Texts := Texts + IntToStr(Length) + '=' + LongText(Length) + #10;
  WriteBytes('texts.txt', Texts);
  SetLength(Found, 7);
  Found[0] := Entry('Menu', 1, 'Open');
  Found[1] := Entry('  MENU ', 2, 'Save as...');
  Found[2] := Entry('messages', 10, 'Are you sure? (y/n)');
  Found[3] := Entry(Acao, 1, Cancao);
  Found[4] := Entry(' a'#$C3#$A7#$C3#$A3'o ', 1, Cancao);  { A and a match }
  Found[5] := Entry('', 5, 'filed under the empty name');
  Found[6] := Entry('Long', 100000, LongText(100000));
end;

function Load: TTalvaneHandle;
begin
  Result := InitTalvane(PAnsiChar(Fixture('texts.txt')));
  if Result = nil then
    Fail('texts.txt did not load');
end;

procedure FoundTexts(Handle: TTalvaneHandle);
var
  E: TEntry;
begin
  for E in Found do
    Check(TalvaneGet(Handle, E.Section, E.Id, '?') = E.Text,
      Format('TalvaneGet("%s", %u)', [E.Section, E.Id]));
end;

procedure MissingEntries(Handle: TTalvaneHandle);
const
  Sections: array[0..5] of AnsiString = ('Menu', 'Menu', 'Nowhere', 'Long', 'Menu',
    'A'#$C3#$87#$C3#$83'O');  { Cedilla and tilde capitals: only A-Z match a-z }
  Ids: array[0..5] of Cardinal = (3, 0, 1, 2, High(Cardinal), 1);
var
  I: Integer;
begin
  for I := Low(Sections) to High(Sections) do
  begin
    Check(TalvaneGet(Handle, Sections[I], Ids[I], '?') = '?',
      Format('TalvaneGet("%s", %u) is not the default', [Sections[I], Ids[I]]));
    Check(TalvaneGet(Handle, Sections[I], Ids[I]) = '',
      Format('TalvaneGet("%s", %u) without a default is not empty', [Sections[I], Ids[I]]));
  end;
end;

{ The library would read the name only up to its NUL, and find another
  section: TalvaneGet refuses such a name, whatever follows the NUL. }
procedure NamesWithANul(Handle: TTalvaneHandle);
const
  Sections: array[0..2] of AnsiString = ('Menu'#0'Evil', 'Menu'#0, #0'Menu');
var
  Section: AnsiString;
begin
  for Section in Sections do
    try
      TalvaneGet(Handle, Section, 1, '?');
      Fail(Format('TalvaneGet with a NUL at %d of the name did not raise', [Pos(#0, Section)]));
    except
      on EArgumentException do
        ;
    end;
end;

procedure LongTextsComeWhole(Handle: TTalvaneHandle);
var
  Length: Cardinal;
begin
  for Length in LongLengths do
    Check(TalvaneGet(Handle, 'Long', Length) = LongText(Length),
      Format('the text of %u bytes', [Length]));
end;

{ What TalvaneGet relies on: the copy is cut to Capacity-1 bytes and a NUL,
  the result still says "found", and nothing after is touched. }
procedure TheLibraryCutsACopy(Handle: TTalvaneHandle);
var
  Buffer: array[0..10] of AnsiChar;
  Got: Integer;
begin
  FillChar(Buffer, SizeOf(Buffer), '#');
  Got := GetResourceString(Handle, 'Messages', 10, @Buffer[0], 8, '?');
  Check(Got = 1, Format('a cut copy returned %d', [Got]));
  Check(CompareByte(Buffer, PAnsiChar('Are you'#0'###')^, 11) = 0, 'the cut copy');
  Got := GetResourceString(Handle, 'Messages', 11, @Buffer[0], 3, 'none');
  Check(Got = 0, Format('a cut default returned %d', [Got]));
  Check(CompareByte(Buffer, PAnsiChar('no'#0' you'#0'###')^, 11) = 0, 'the cut default');
end;

procedure FilesThatDoNotLoad;
var
  Path: AnsiString;
begin
  for Path in [Fixture('missing.txt'), Folder] do
    Check(InitTalvane(PAnsiChar(Path)) = nil, Format('InitTalvane("%s") is not nil', [Path]));
  Check(InitTalvane(nil) = nil, 'InitTalvane(nil) is not nil');
  Check(TalvaneGet(nil, 'Menu', 1, 'no handle') = 'no handle', 'TalvaneGet on nil is not the default');
  ReleaseTalvane(nil);
end;

type
  TLookups = class(TThread)
  private
    FHandle: TTalvaneHandle;
    FOffset: Integer;
  protected
    procedure Execute; override;
  public
    Wrong: Integer;
    constructor Create(Texts: TTalvaneHandle; Offset: Integer);
  end;

constructor TLookups.Create(Texts: TTalvaneHandle; Offset: Integer);
begin
  FHandle := Texts;
  FOffset := Offset;
  inherited Create(True);
end;

procedure TLookups.Execute;
var
  Round: Integer;
  E: TEntry;
begin
  for Round := 0 to 199 do
  begin
    E := Found[(Round + FOffset) mod Length(Found)];
    if (TalvaneGet(FHandle, E.Section, E.Id, '?') <> E.Text) or (TalvaneGet(FHandle, 'Menu', 9, '?') <> '?') then
      Inc(Wrong);
  end;
end;

procedure LookupsFromSeveralThreads(Handle: TTalvaneHandle);
var
  Workers: array[0..Threads - 1] of TLookups;
  I, Wrong: Integer;
begin
  for I := 0 to Threads - 1 do
    Workers[I] := TLookups.Create(Handle, I);
  for I := 0 to Threads - 1 do
    Workers[I].Start;
  Wrong := 0;
  for I := 0 to Threads - 1 do
  begin
    Workers[I].WaitFor;
    Inc(Wrong, Workers[I].Wrong);
    Workers[I].Free;
  end;
  Check(Wrong = 0, Format('%d lookups on several threads went wrong', [Wrong]));
end;

var
  Handle: TTalvaneHandle;
begin
  Folder := IncludeTrailingPathDelimiter(GetTempDir(False)) + 'talvane-pascal-' + IntToStr(GetProcessID);
  ForceDirectories(Folder);
  try
    WriteFixtures;
    Handle := Load;
    if Handle <> nil then
    begin
      FoundTexts(Handle);
      MissingEntries(Handle);
      NamesWithANul(Handle);
      LongTextsComeWhole(Handle);
      TheLibraryCutsACopy(Handle);
      LookupsFromSeveralThreads(Handle);
      ReleaseTalvane(Handle);
    end;
    FilesThatDoNotLoad;
  finally
    DeleteFile(Fixture('texts.txt'));
    RemoveDir(Folder);
  end;
  if Failures > 0 then
  begin
    WriteLn('Pascal binding: ', Failures, ' failed');
    Halt(1);
  end;
  WriteLn('Pascal binding: all tests passed');
end.
