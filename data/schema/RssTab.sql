-- The feed database template "NewRssTab.fvr": feed folders, channels and
-- downloaded items. The program copies it to "DB/RssTab.fvr" when that file
-- is missing or damaged; the feed engine never creates or alters tables.
--
-- Ids are AUTOINCREMENT so that an id the feed views remember (the selected
-- channel, an item shown) never comes back for another row. Times are OLE
-- automation dates of local time in columns declared datetime, which the
-- engine reads back as dates.

CREATE TABLE Folder(
	FOID integer primary key autoincrement not null,
	PFOID integer not null default 0,
	Name text null,
	OrderNo integer not null default 0
);
CREATE INDEX Folder_PFOID on Folder(PFOID, OrderNo);

CREATE TABLE Channel(
	CNID integer primary key autoincrement not null,
	FOID integer not null default 0,
	Name text null,
	OrderNo integer not null default 0,
	LastDownTime datetime not null default 0,
	IntervalTime integer not null default 0,
	-- 0 keeps every item.
	ItemMax integer not null default 0,
	RssUrl text null,
	HtmlUrl text null,
	Description text null
);
CREATE INDEX Channel_FOID on Channel(FOID, OrderNo);
CREATE INDEX Channel_RssUrl on Channel(RssUrl);

-- Columns in the order of the engine's item fields.
CREATE TABLE Item(
	ITID integer primary key autoincrement not null,
	CNID integer not null,
	-- 0 for an item not read yet: new rows do not name the column.
	State integer not null default 0,
	DownTime datetime null,
	Title text null,
	Link text null,
	Description text null,
	Author text null,
	Category text null,
	Comments text null,
	Enclosure text null,
	Guid text null,
	PubDate datetime null
);
CREATE INDEX Item_CNID on Item(CNID, DownTime);
CREATE INDEX Item_CNID_Link on Item(CNID, Link);
