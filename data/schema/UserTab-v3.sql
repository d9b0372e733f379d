-- A literature database as version 3.0 left it: the fixture that upgrade
-- tests open. It lacks what the upgrade to 4.0 adds: the class label tables,
-- the update history, the record columns DOI, BerefCount, RefCount, Remark
-- and Fund, and the three built-in search strategies. Everything else is the
-- current schema, because the upgrade adds nothing else.

-- One row per literature record. The list reads a fixed 62-column projection
-- of it joined with Note on every folder change, so this table is kept
-- free of wide computed columns. Attachment and folder marks of a record are
-- derived from Adjunct and FolderNexus, not stored here.
CREATE TABLE Literature(
	LIID integer primary key autoincrement not null,
	ReadStatus integer not null default 0,
	ModifyTime datetime not null default 0,
	CreateTime datetime not null default 0,
	ReadTime datetime not null default 0,
	LITag integer not null default 0,
	Type text null,
	Title text null,
	TITrans text null,
	Abstract text null,
	ABTrans text null,
	-- The note lives in Note so that the list can load or skip its text.
	NOID integer null,
	Theme text null,
	ThemeTrans text null,
	Keyword text null,
	KWTrans text null,
	Author text null,
	AuthorTrans text null,
	AuthorAddress text null,
	EMail text null,
	AuthorIntro text null,
	Editor text null,
	EditorTrans text null,
	Magazine text null,
	MagazineAB text null,
	MagazineAlias text null,
	MagazineTrans text null,
	PubYear integer null,
	TotalVol integer null,
	Vol text null,
	Issue text null,
	PageNum text null,
	TotalPage integer null,
	Version text null,
	PubPlace text null,
	PubPlaceTrans text null,
	Publisher text null,
	PublisherTrans text null,
	PubDate text null,
	City text null,
	Translator text null,
	WorksType text null,
	Language text null,
	PubType text null,
	CarrierType text null,
	PubPeriod text null,
	AccessTime text null,
	DBName text null,
	DBProvider text null,
	Refs text null,
	ISSN text null,
	AccessNum text null,
	Label text null,
	Custom1 text null,
	Custom2 text null,
	Custom3 text null,
	Custom4 text null,
	Custom5 text null,
	-- Formatted companions keep the editor's markup beside the plain text
	-- that searching, sorting and citing use.
	FmtTitle text null,
	FmtTITrans text null,
	FmtAbstract text null,
	FmtABTrans text null,
	FmtTheme text null,
	FmtThemeTrans text null,
	FmtKeyword text null,
	FmtKWTrans text null,
	FmtAuthor text null,
	FmtAuthorTrans text null,
	FmtRefs text null,
	FmtCustom1 text null,
	FmtCustom2 text null,
	FmtCustom3 text null,
	FmtCustom4 text null,
	FmtCustom5 text null
);
-- Virtual nodes select by these times ("modified, read, updated in the last
-- 7 days"); without them each selection scans every record.
CREATE INDEX Literature_ModifyTime on Literature(ModifyTime);
CREATE INDEX Literature_CreateTime on Literature(CreateTime);
CREATE INDEX Literature_ReadTime on Literature(ReadTime);
CREATE INDEX Literature_NOID on Literature(NOID);
CREATE INDEX Literature_Type on Literature(Type);

-- A record's note: the plain text is searched, the formatted text is shown.
CREATE TABLE Note(
	NOID integer primary key autoincrement not null,
	LIID integer null,
	Content text null,
	FmtContent text null
);

-- The folder tree. Ids below 100 are the template's built-in folders and
-- carry fixed meanings for the program (1 root, 5 favourites, 6-10 alert
-- folders, 99 recycle bin); ids 50-60 are never used because folder ids and
-- virtual node codes share one number space. User folders start at 100.
-- OrderNum is the 1-based place among siblings. FormerParentID and
-- FormerOrder remember where a folder sat before it went to the recycle bin,
-- so a restore puts it back there. SortText is the list's remembered sort
-- order for the folder.
CREATE TABLE Folder(
	FOID integer primary key autoincrement not null,
	Name text null,
	ParentID integer not null default 0,
	OrderNum integer not null default 1,
	CreateTime datetime not null default 0,
	ModifyTime datetime not null default 0,
	Remark text null,
	SortText text null,
	FormerParentID integer null,
	FormerOrder integer null
);
CREATE INDEX Folder_ParentID on Folder(ParentID);

-- Membership of records in folders: a record may lie in many folders. A row
-- moved into the recycle bin keeps the folder it was deleted from in
-- FromFOID, so a restore puts the record back where it was.
CREATE TABLE FolderNexus(
	FNID integer primary key autoincrement not null,
	FOID integer not null,
	LIID integer not null,
	FromFOID integer null
);
-- Both directions are hot: a folder's records for the list, a record's
-- folders for the favourite marks and the editor.
CREATE INDEX FolderNexus_FOID on FolderNexus(FOID, LIID);
CREATE INDEX FolderNexus_LIID on FolderNexus(LIID, FOID);

-- Attachments. The low four bits of Tag are the kind (1 full text, 2 related
-- file, 3 link, 4 picture); bit 0x2000 marks a free full-text link. Stored
-- files lie in the "<database>_mdb" folder beside the file. TableID 1 is an
-- attachment of a literature record.
CREATE TABLE Adjunct(
	ADID integer primary key autoincrement not null,
	TableID integer not null default 1,
	LIID integer not null,
	Title text null,
	Link text null,
	Describe text null,
	Tag integer not null default 0
);
-- The list asks for the attachment kinds of each batch of loaded records.
CREATE INDEX Adjunct_LIID on Adjunct(LIID, TableID, Tag);

-- Named values of the database (SID is the name): "Version", "PWD" (the clear
-- password, as version 3 kept it), "TID" (the database's identity, written
-- when a database is made from the template), "TCreateTime", "LastImportIDs",
-- "LastSearch" (ids and the four kept queries in its five columns), the
-- "IMPORTPATH_" keys, the alert-service slots and the saved search
-- strategies ("SearchPolicyList_" + name).
CREATE TABLE Sysinfo(
	SID text primary key not null,
	Content1 text null,
	Content2 text null,
	Content3 text null,
	Content4 text null,
	Content5 text null
);

-- Saved strategies of the auto-update server: the plug-in named by TYPE runs
-- the serialised search setting in Policy on a schedule. State 0 switches a
-- task off.
CREATE TABLE AutoUpdate(
	UPID integer primary key autoincrement not null,
	TYPE text not null,
	Title text null,
	Description text null,
	LastTime datetime not null default 0,
	State integer not null default 1,
	Policy blob null
);
CREATE INDEX AutoUpdate_TYPE on AutoUpdate(TYPE);

-- Full-text requests sent to the online service. Thid and RefToken are the
-- service's own id and token of a request; State follows the service's codes.
CREATE TABLE Appeal(
	APID integer primary key autoincrement not null,
	LIID integer not null,
	AppealTime datetime not null default 0,
	State integer not null default 0,
	Thid integer null,
	RefToken text null
);
CREATE INDEX Appeal_LIID on Appeal(LIID);

-- Captions and nesting of the virtual tree nodes (codes 50-60). The records
-- a node shows are chosen by the program, not stored; the rows only give the
-- tree its names and shape. PCODE 1 puts a node under the root folder.
CREATE TABLE SpecialFolder(
	CODE integer primary key not null,
	PCODE integer not null,
	Name text not null,
	OrderNo integer not null default 0
);

-- The built-in folders. Their times are set when a database is made.
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(1,0,'我的文献库',1);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(2,1,'我的题录',1);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(3,1,'临时题录',2);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(4,1,'网络资料',3);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(5,1,'收藏夹',4);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(6,1,'文献速递1',5);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(7,1,'文献速递2',6);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(8,1,'文献速递3',7);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(9,1,'文献速递4',8);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(10,1,'文献速递5',9);
INSERT INTO Folder(FOID,ParentID,Name,OrderNum) VALUES(99,1,'回收站',10);

INSERT INTO SpecialFolder VALUES(50,1,'常用文件夹',0);
INSERT INTO SpecialFolder VALUES(51,50,'最后导入的文献',0);
INSERT INTO SpecialFolder VALUES(52,50,'最近修改的文献',1);
INSERT INTO SpecialFolder VALUES(53,50,'最新阅读文件',2);
INSERT INTO SpecialFolder VALUES(54,50,'最近更新文献',3);
INSERT INTO SpecialFolder VALUES(55,1,'自定义本地检索',1);
INSERT INTO SpecialFolder VALUES(56,55,'最后一次检索',0);
INSERT INTO SpecialFolder VALUES(57,56,'检索条件1',0);
INSERT INTO SpecialFolder VALUES(58,56,'检索条件2',1);
INSERT INTO SpecialFolder VALUES(59,56,'检索条件3',2);
INSERT INTO SpecialFolder VALUES(60,56,'检索条件4',3);

INSERT INTO Sysinfo(SID,Content1) VALUES('Version','3.0');
INSERT INTO Sysinfo(SID,Content1) VALUES('PWD','');
INSERT INTO Sysinfo(SID,Content1) VALUES('TID','');
INSERT INTO Sysinfo(SID,Content1) VALUES('TCreateTime','');
INSERT INTO Sysinfo(SID,Content1) VALUES('LastImportIDs','');

-- Records written by version 3, so an upgrade can be seen to keep them.
INSERT INTO Note(NOID,LIID,Content) VALUES(1,1,'版本3的笔记');
INSERT INTO Literature(LIID,Type,Title,Author,Magazine,PubYear,NOID,ModifyTime,CreateTime) VALUES(1,'{041D4F77-279E-4405-0002-4388361B9CFF}','高血压患者的随访研究','张三;李四','中华医学杂志',2010,1,40179.5,40179.5);
INSERT INTO Literature(LIID,Type,Title,Author,Magazine,PubYear,ModifyTime,CreateTime) VALUES(2,'{041D4F77-279E-4405-0002-4388361B9CFF}','Follow-up of patients with hypertension','Smith J;Li W','Lancet',2011,40544.25,40544.25);
INSERT INTO FolderNexus(FOID,LIID) VALUES(2,1);
INSERT INTO FolderNexus(FOID,LIID) VALUES(2,2);
INSERT INTO FolderNexus(FOID,LIID) VALUES(5,2);
