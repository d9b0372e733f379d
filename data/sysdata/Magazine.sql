-- "Magazine.fvs": the journal data beside the program. One row per journal;
-- the impact factor is kept as text because it is shown as it stands and
-- compared as a key, never computed with. A journal without a known factor
-- has Factor NULL and is left out of the factor table.
-- The journals and numbers below are sample data made up for this program.
PRAGMA encoding = 'UTF-8';

BEGIN TRANSACTION;

-- Foreign journals: MED is the abbreviated title used in citations.
CREATE TABLE MagazineEN(
  MGID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  Title text NOT NULL,
  MED text NULL,
  ISSN text NULL,
  ESSN text NULL,
  Factor text NULL,
  Publisher text NULL,
  Country text NULL
);

-- Chinese journals: TitleTrans is the journal's own English title.
CREATE TABLE MagazineCN(
  MGID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  Title text NOT NULL,
  TitleTrans text NULL,
  ISSN text NULL,
  ESSN text NULL,
  CN text NULL,
  Factor text NULL,
  Sponsor text NULL,
  City text NULL
);

INSERT INTO MagazineEN(Title, MED, ISSN, ESSN, Factor, Publisher, Country) VALUES
('Journal of Integrated Hepatobiliary Science', 'J Integr Hepatobiliary Sci', '1679-1266', '2987-8179', '4.215', 'Marlow Academic Press', 'United Kingdom'),
('Annals of Perioperative Cardiology', 'Ann Perioper Cardiol', '1316-3531', '1828-0048', '6.087', 'Fenwick Medical', 'United States'),
('Clinical Reports in Paediatric Nephrology', 'Clin Rep Paediatr Nephrol', '2365-1083', NULL, '2.341', 'Halden & Roe', 'Netherlands'),
('International Review of Respiratory Therapy', 'Int Rev Respir Ther', '1101-2633', '1151-9096', '3.904', 'Marlow Academic Press', 'United Kingdom'),
('Archives of Tropical Infection Research', 'Arch Trop Infect Res', '2722-337X', '2123-826X', '1.872', 'Calder Scientific', 'Singapore'),
('Journal of Molecular Oncology Practice', 'J Mol Oncol Pract', '1197-4052', '1766-9057', '11.362', 'Fenwick Medical', 'United States'),
('Neurology and Cognitive Ageing', 'Neurol Cogn Ageing', '2222-1956', '1121-6328', '5.518', 'Halden & Roe', 'Netherlands'),
('European Journal of Dermatological Imaging', 'Eur J Dermatol Imaging', '2907-7877', NULL, '2.006', 'Auberge Editions', 'France'),
('Journal of Orthopaedic Biomechanics and Repair', 'J Orthop Biomech Repair', '2064-1699', '1450-2542', '3.127', 'Calder Scientific', 'Singapore'),
('Advances in Renal Transplantation', 'Adv Renal Transplant', '1078-6341', '1180-2448', '4.790', 'Fenwick Medical', 'United States'),
('Ophthalmic Surgery Letters', 'Ophthalmic Surg Lett', '1909-4205', '1876-9705', '1.455', 'Auberge Editions', 'France'),
('Journal of Clinical Endocrine Metabolism Studies', 'J Clin Endocr Metab Stud', '1146-4976', '1504-7067', '7.233', 'Marlow Academic Press', 'United Kingdom'),
('Haematology Bench and Bedside', 'Haematol Bench Bedside', '1190-2388', '2155-6296', '3.371', 'Halden & Roe', 'Netherlands'),
('Journal of Maternal-Fetal Care', 'J Matern Fetal Care', '1890-2812', NULL, '2.784', 'Calder Scientific', 'Singapore'),
('Pain Medicine Quarterly', 'Pain Med Q', '1123-9638', '2734-0341', '2.912', 'Fenwick Medical', 'United States'),
('Gastrointestinal Endoscopy Progress', 'Gastrointest Endosc Prog', '2185-842X', '1259-6310', '5.046', 'Auberge Editions', 'France'),
('Journal of Public Health Surveillance Methods', 'J Public Health Surveill Methods', '2986-9463', '1468-1668', '3.560', 'Marlow Academic Press', 'United Kingdom'),
('Rheumatology Research and Reviews', 'Rheumatol Res Rev', '2322-5181', '2315-8220', '4.402', 'Halden & Roe', 'Netherlands'),
('Translational Psychiatry Notes', 'Transl Psychiatry Notes', '2222-6338', '2987-4890', '6.655', 'Calder Scientific', 'Singapore'),
('Journal of Anaesthesia and Critical Care Nursing', 'J Anaesth Crit Care Nurs', '1129-7344', NULL, '1.238', 'Fenwick Medical', 'United States'),
-- No abbreviation on file: found by title and ISSN only.
('Bulletin of Veterinary and Comparative Pathology', NULL, '2210-2728', '2227-9695', '0.987', 'Auberge Editions', 'France'),
-- Online only: no print ISSN, found under its electronic ISSN.
('Digital Radiology Open', 'Digit Radiol Open', NULL, '1831-8991', '2.453', 'Marlow Academic Press', 'United Kingdom'),
('Journal of Vascular Access Surgery', 'J Vasc Access Surg', '', '1103-9965', '1.764', 'Halden & Roe', 'Netherlands'),
-- Newly listed: no factor yet.
('Frontiers of Otology Research', 'Front Otol Res', '1463-6425', '1097-6906', NULL, 'Calder Scientific', 'Singapore'),
('Cellular Immunotherapy Reports', 'Cell Immunother Rep', '2167-4108', '2800-3381', NULL, 'Fenwick Medical', 'United States'),
-- Published in China in English: listed here and among the Chinese journals.
('Chinese Journal of Integrative Cardiology', 'Chin J Integr Cardiol', '1279-287X', '1607-3541', '2.118', 'Yangtze Medical Press', 'China');

INSERT INTO MagazineCN(Title, TitleTrans, ISSN, ESSN, CN, Factor, Sponsor, City) VALUES
('中华综合心脏病学杂志', 'Chinese Journal of Integrative Cardiology', '1279-287X', '1607-3541', '11-5821/R', '1.954', '中华医学期刊联合会', '北京'),
('临床肝胆外科进展', 'Progress in Clinical Hepatobiliary Surgery', '1878-9986', NULL, '22-1407/R', '1.283', '长春医科学会', '长春'),
('现代儿科诊疗杂志', 'Journal of Modern Paediatric Diagnosis and Treatment', '1302-5244', NULL, '31-2156/R', '0.876', '沪江儿科医学会', '上海'),
('实用呼吸病学杂志', 'Journal of Practical Respiratory Medicine', '2133-9007', NULL, '42-1733/R', '1.102', '楚天医学会', '武汉'),
('中国肿瘤防治研究', 'Chinese Research on Tumour Prevention and Treatment', '1247-0287', NULL, '44-1650/R', '2.317', '岭南肿瘤学会', '广州'),
('神经病学与认知研究', 'Neurology and Cognition Research', '1316-6646', NULL, '51-1318/R', '0.941', '蜀中神经科学会', '成都'),
('中华皮肤影像学杂志', 'Chinese Journal of Dermatological Imaging', '1575-3050', NULL, '11-6011/R', '0.652', '中华医学期刊联合会', '北京'),
('骨科生物力学与修复', 'Orthopaedic Biomechanics and Repair', '1820-9548', NULL, '12-1547/R', '1.018', '津门骨科学会', '天津'),
('肾脏移植与透析杂志', 'Journal of Renal Transplantation and Dialysis', '1943-8826', NULL, '32-1870/R', '1.437', '江南肾病学会', '南京'),
('眼科手术学报', 'Acta of Ophthalmic Surgery', '1652-4314', NULL, '33-1291/R', '0.733', '钱塘眼科学会', '杭州'),
('内分泌代谢临床杂志', 'Clinical Journal of Endocrinology and Metabolism', '1066-5099', NULL, '37-1465/R', '1.566', '齐鲁内分泌学会', '济南'),
('血液病学研究与实践', 'Haematology Research and Practice', '1788-2478', NULL, '61-1372/R', '0.998', '秦川血液病学会', '西安'),
('围产医学与母婴保健', 'Perinatal Medicine and Maternal Care', '1414-980X', NULL, '43-1517/R', '0.812', '湘楚围产医学会', '长沙'),
('疼痛医学杂志', 'Journal of Pain Medicine', '1530-1389', NULL, '21-1626/R', '0.905', '辽海疼痛学会', '沈阳'),
('消化内镜进展', 'Progress in Digestive Endoscopy', '1960-4351', NULL, '35-1287/R', '1.211', '闽海消化病学会', '福州'),
('公共卫生监测方法', 'Methods in Public Health Surveillance', '1237-6604', NULL, '53-1162/R', '0.689', '滇池公共卫生学会', '昆明'),
('风湿免疫研究', 'Rheumatology and Immunology Research', '1847-1757', NULL, '23-1470/R', '0.774', '龙江风湿病学会', '哈尔滨'),
('精神医学札记', 'Notes in Psychiatry', '1694-6057', NULL, '45-1241/R', '0.561', '八桂精神医学会', '南宁'),
-- Electronic edition only.
('数字放射学', 'Digital Radiology', '', '2441-6924', '11-9302/R', '0.483', '中华医学期刊联合会', '北京'),
-- Newly founded: no factor yet.
('耳科学前沿', 'Frontiers of Otology', '1388-2090', NULL, '14-1390/R', NULL, '晋阳耳鼻喉学会', '太原');

COMMIT;
